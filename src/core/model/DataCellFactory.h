#pragma once

class CDataCell;
class I_Db;
class I_DB_TreeItem;
struct CellItemRec;

// The class of a data cell is fixed by its kind id (1 to 20). These make the
// cell of the kind's class; null for kind ids outside the table and for kinds
// whose class is not available. The caller owns the cell; it is not linked
// into any parent.

// A new cell of the kind with the kind's default conditions.
CDataCell* CreateDataCell(int kind, I_Db* db, I_DB_TreeItem* parent);
// A cell read from a Tbl_Cell row; the class comes from DataType, and the
// kind id stored in MeasConditions is ignored.
CDataCell* CreateDataCellFromRow(I_Db* db, const CellItemRec& row);
