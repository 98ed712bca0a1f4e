/*
 * Refuses a field count below one or above kMaxIndex, each with its own Failure.
 */
#include "convert/fieldcount.h"

#include <string>

#include "convert/tagtable.h"
#include "text/codepage.h"
#include "text/failure.h"
#include "text/number.h"

namespace folimar {

void refuseFieldCountBelowOne(double fieldCount) {
  // Written as a negation so that a NaN count is refused as well.
  if (!(fieldCount >= 1)) throw Failure("フィールド数は 1 以上にしてください");
}

void refuseFieldCountAboveTable(double fieldCount) {
  // A fraction below kMaxIndex + 1, such as kMaxIndex + 0.5, passes this check.
  if (fieldCount < kMaxIndex + 1) return;
  std::string most = std::to_string(kMaxIndex);
  throw Failure("フィールド数 " + codepage::toUtf8(numtextTrimmed(fieldCount)) + " が " + most +
                " を超えています（項目は 1～" + most + " まで）");
}

}  // namespace folimar
