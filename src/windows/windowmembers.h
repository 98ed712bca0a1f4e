// The fourteen members that each window holds its own copy of, set when the window loads;
// a window takes the settings file name, keys and tag characters from here.
#pragma once

#include <string>

namespace folimar::windows {

struct WindowMembers {
  std::u16string INIFILENAME;
  std::u16string TMPFILENAME;
  std::u16string TK_DBFILENAME;
  std::u16string TK_DBFIELDNAME;
  std::u16string TK_TEMFILENAME;
  std::u16string TK_OUTFILENAME;
  std::u16string TK_LOGFILENAME;
  std::u16string TK_EXTEXTFILE;
  short EXTEXTMAX = 0;
  std::u16string TAGIN;
  std::u16string TAGOUT;
  std::u16string TAGTITLE;
  std::u16string TAGFIELD;
  std::u16string COMENT;
};

// The values every window sets in its Load.
WindowMembers loadedMembers();

}  // namespace folimar::windows
