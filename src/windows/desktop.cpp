/*
 * failureText must run inside a catch handler: it rethrows the current exception and picks a
 * message by its type. runCommand shows that message and then ends the program.
 */
#include "windows/desktop.h"

#include <exception>

#include "text/codepage.h"
#include "text/failure.h"

namespace folimar::windows {

std::u16string failureText() {
  try {
    throw;
  } catch (const Failure& failure) {
    return u"処理を中止しました。\n" + codepage::fromUtf8(failure.what());
  } catch (const std::exception& error) {
    return u"予期しない障害で処理を中止しました。\n" + codepage::fromUtf8(error.what());
  } catch (...) {
    return u"予期しない障害で処理を中止しました。";
  }
}

void runCommand(Desktop& desktop, const std::function<void()>& command) {
  std::u16string text;
  try {
    command();
    return;
  } catch (...) {
    text = failureText();
  }
  desktop.showError(u"FOLIMAR エラー", text);
  desktop.endProgram();
}

}  // namespace folimar::windows
