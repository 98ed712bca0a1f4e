// The number of items each record holds, as the run was given it: refused where the database is
// read, by the pass over it and by the conversion alike.
#pragma once

namespace folimar {

// Fewer than one item per record would never reach the end of the database.
void refuseFieldCountBelowOne(double fieldCount);

// More items than the tables hold. Checked before any item is read: found only at the item past
// the table, a title record shorter than that would report a database that ends mid-record.
void refuseFieldCountAboveTable(double fieldCount);

}  // namespace folimar
