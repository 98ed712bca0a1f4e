#include "convert/storedentries.h"

#include "text/number.h"

namespace folimar {

Entries storedEntries(const Settings& stored) {
  // A negative count keeps its minus sign, so it fails the count check on the next start
  // instead of passing as its positive value.
  return {stored.dbfilename, numtextUnsigned(stored.dbfieldnum.value_or(0)), stored.temfilename_set,
          stored.outfilename_set, stored.logfilename, stored.encoding};
}

}  // namespace folimar
