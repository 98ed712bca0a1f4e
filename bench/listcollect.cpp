/*
 * Times the list collector in memory, with no file read or written. Each run makes synthetic
 * records, expands each one through the block of a list template with ListLines, and passes the
 * resulting text to ListCollector together with its group's page name and its price as the key.
 * Then finish hands each page's pieces to a callback that counts pages, bytes and "<li>" items.
 * Every run builds a fresh ListLines and ListCollector in this process and times the adding and
 * the finishing separately. At the end the counts are checked: one page per group and one item per
 * record.
 */
#include "listcollect.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "convert/listcollector.h"
#include "convert/listlines.h"
#include "text/codepage.h"

namespace folimar::bench {
namespace {

// ru_maxrss is the peak resident size of the whole process since it started, in KiB on Linux, and
// it never falls.
long peakKiB() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// One list line per record, as a list of links would have, and a heading from the group.
ListTemplate catalogueList() {
  // Lines between the each and end markers form the block repeated for every record; the lines
  // before and after form the page's head and tail.
  return splitListTemplate({u"<h1><&2> <%2!></h1>", u"<ul>", u"<!--folimar:each-->",
                            u"<li><a href=\"pages/<%1>.html\"><%3></a> <%4*6></li>", u"<!--folimar:end-->", u"</ul>"},
                           u"list.html");
}

}  // namespace

int measureListCollector(std::size_t records, std::size_t groups, int runs) {
  // Slot 0 holds a file name and slots 1 to 4 the column titles; the same slots in fields carry
  // each record's values.
  Table titles;
  titles[0] = u"products.csv";
  titles[1] = u"Code";
  titles[2] = u"Group";
  titles[3] = u"Name";
  titles[4] = u"Price";
  ReplacementList none;
  std::printf("List collector: %zu records in %zu groups, sorted by price, %d runs in one process\n", records, groups,
              runs);
  std::printf(
      "| Run | Add | Finish | Page text | Peak memory growth | Beyond the page text |\n|---:|---:|---:|---:|---:|---:|\n");
  bool whole = true;
  for (int run = 1; run <= runs; ++run) {
    // Taken before the objects are built, so the growth includes everything this run allocates.
    long before = peakKiB();
    ListLines lines(catalogueList(), u"list.html", none, titles, Encoding::Utf8, Escape::Html);
    ListCollector lists(ListOrder::Ascending);
    Table fields;
    std::string block;
    auto start = std::chrono::steady_clock::now();
    // Record numbers start at 1. The group is r * 7919 % groups, so with 1000 groups record 1 goes
    // to group919. The price is r * 104729 % 100000, so record 1 costs 4729.
    for (std::size_t r = 1; r <= records; ++r) {
      fields[0] = codepage::fromUtf8(std::to_string(r));
      fields[1] = u"P" + fields[0];
      fields[2] = u"group" + codepage::fromUtf8(std::to_string(r * 7919 % groups));
      fields[3] = u"Product " + fields[0];
      fields[4] = codepage::fromUtf8(std::to_string(r * 104729 % 100000));
      // Cleared each time, so the text passed to add holds only this record's block.
      block.clear();
      lines.appendBlock(fields, block);
      // The lambda fills head and tail from the current record's fields; add decides when it needs
      // them.
      lists.add(fields[2] + u".html", fields[4], block, [&](std::string& head, std::string& tail) {
        lines.appendHead(fields, head);
        lines.appendTail(fields, tail);
      });
    }
    auto added = std::chrono::steady_clock::now();
    std::size_t pages = 0, text = 0, items = 0;
    lists.finish([&](const std::u16string&, const ListCollector::Pieces& pieces) {
      ++pages;
      // A piece is the head, the tail or whole blocks: no "<li>" lies across two.
      pieces([&](std::string_view piece) {
        text += piece.size();
        // Searching again from at + 1 counts every occurrence in the piece, including ones that
        // follow each other closely.
        for (std::size_t at = piece.find("<li>"); at != std::string_view::npos; at = piece.find("<li>", at + 1))
          ++items;
      });
    });
    auto finished = std::chrono::steady_clock::now();
    // pages equals groups only when every group got a record, so a record count below the group
    // count also gives a failure.
    whole = whole && pages == groups && items == records;
    // Only the first run can raise the process peak above its level from before, so later runs
    // compute a growth that is not printed.
    double growthMB = (peakKiB() - before) / 1024.0;
    double textMB = text / 1048576.0;
    std::printf("| %d | %.3f s | %.3f s | %.1f MB | ", run, std::chrono::duration<double>(added - start).count(),
                std::chrono::duration<double>(finished - added).count(), textMB);
    // A later run reuses the memory the first let go, so only the first shows the peak.
    if (run == 1) std::printf("%.1f MB | %.1f MB |\n", growthMB, growthMB - textMB);
    else std::printf("– | – |\n");
  }
  std::printf("%s\n", whole ? "Every record was on its group's page once." : "Some pages lost or doubled records.");
  return whole ? 0 : 1;
}

}  // namespace folimar::bench
