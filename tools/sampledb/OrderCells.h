#pragma once

class CBranch;
class DB_SQLite;

// An order-analysis cell of a run-up under the measuring point: twelve records
// at rising speed, stored one minute apart, the last at endTime (a time value).
bool AddOrderRunUp(DB_SQLite& db, CBranch* point, double endTime);
