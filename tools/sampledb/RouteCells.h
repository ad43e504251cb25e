#pragma once

class CBranch;
class DB_SQLite;

// Two stored routes over the sample plant: a weekly round of the North Plant's
// velocity and envelope levels, and a monthly round of the South Plant's
// velocity levels, each in plant order.
bool AddSampleRoutes(DB_SQLite& db, CBranch* root);
