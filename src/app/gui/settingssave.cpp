#include "app/gui/settingssave.h"

#include <optional>
#include <string>
#include <utility>

#include "app/gui/desktop.h"
#include "convert/encodingcheck.h"
#include "convert/settingsstore.h"
#include "text/codepage.h"
#include "text/failure.h"

namespace folimar::gui {

bool saveFromWindow(Desktop& desktop, StoredSettings read, const std::function<void(Settings&)>& change) {
  // Told before the file is rewritten with what the boxes show, which may be garbled; outside the
  // lock, which a box left open would hold.
  std::u16string garbled = settingsEncodingWarning();
  if (!garbled.empty()) desktop.showWarning(std::u16string(kEncodingWarningTitle), garbled);
  std::optional<SettingsStore> store;
  try {
    store.emplace(std::move(read));
  } catch (const Busy& busy) {
    desktop.showWarning(u"変換中", codepage::fromUtf8(busy.what()));
    return false;
  }
  Settings stored = store->current().values;
  change(stored);
  store->save(stored);
  return true;
}

}  // namespace folimar::gui
