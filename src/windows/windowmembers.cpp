/*
 * Copies the fourteen values from members into a new WindowMembers, so each window gets its own
 * copy.
 */
#include "windows/windowmembers.h"

#include "text/members.h"

namespace folimar::windows {

WindowMembers loadedMembers() {
  using namespace members;
  WindowMembers m;
  m.INIFILENAME = INIFILENAME;
  m.TMPFILENAME = TMPFILENAME;
  m.TK_DBFILENAME = TK_DBFILENAME;
  m.TK_DBFIELDNAME = TK_DBFIELDNAME;
  m.TK_TEMFILENAME = TK_TEMFILENAME;
  m.TK_OUTFILENAME = TK_OUTFILENAME;
  m.TK_LOGFILENAME = TK_LOGFILENAME;
  m.TK_EXTEXTFILE = TK_EXTEXTFILE;
  m.EXTEXTMAX = EXTEXTMAX;
  m.TAGIN = TAGIN;
  m.TAGOUT = TAGOUT;
  m.TAGTITLE = TAGTITLE;
  m.TAGFIELD = TAGFIELD;
  m.COMENT = COMENT;
  return m;
}

}  // namespace folimar::windows
