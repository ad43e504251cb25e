#pragma once

#include <QString>

#include <functional>
#include <vector>

class CInstrumentProject;

// What the project list of an instrument window shows, without a window.

// Column order of the list.
enum ProjectColumn : int
{
    ProjectColumnName = 0,
    ProjectColumnType = 1,
    ProjectColumnStatus = 2,
    ProjectColumnDate = 3,
    ProjectColumnCount = 4
};

struct ProjectRow
{
    CInstrumentProject* project = nullptr;
    QString name;
    QString type;
    QString date;
    int statusBitmap = 0; // resource number, 0 none
    bool grey = false;    // a route without data
};

// "Route", "Analyzer", "Runup", "Balancer" for the types 0 to 3, else "<?>".
QString ProjectTypeText(int type);
// The four type texts, for measuring the widest.
std::vector<QString> ProjectTypeTexts();
// The status picture: 1 blue tick 388, 2 and 4 grey tick 361, 3 red cross 359,
// 5 green tick 360; 0 for any other status.
int ProjectStatusBitmap(int status);
ProjectRow MakeProjectRow(CInstrumentProject* project);
std::vector<ProjectRow> MakeProjectRows(const std::vector<CInstrumentProject*>& projects);

// The header clicks: a first click on a column sorts ascending, each further
// click on the same column flips the direction.
class ProjectSortState
{
public:
    void Click(int column);
    int Column() const { return m_column; }
    bool Descending() const { return m_descending; }

private:
    int m_column = -1;
    bool m_descending = false;
};

// Sorts the vector itself (the instrument's order changes). Column 0 compares
// names; the others their text, ties by name in the same direction. Texts
// compare code unit by code unit.
void SortProjects(std::vector<CInstrumentProject*>& projects, int column, bool descending);

struct ProjectColumnWidths
{
    int name = 0;
    int type = 0;
    int status = 0;
    int date = 0;
};

// The widths for a list client width. measure: a text's width in the list's font
// (empty: no device context, each column a quarter). widestType: the cached
// width of the widest type text or the type heading, measured here when below 0.
ProjectColumnWidths ComputeProjectColumnWidths(int clientWidth, const std::vector<QString>& dateTexts,
                                               const std::function<int(const QString&)>& measure,
                                               int& widestType);
