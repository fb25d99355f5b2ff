#pragma once
// One page of the scenario window: a grid of stub settings. Row 0 is the
// header, column 0 the row numbers; rows 1 .. LastRow hold the settings and
// exactly one empty row always follows them, so RowCount() == LastRow + 2.
#include "device/scenario_file.h"
#include <QTableWidget>

class TPositSGrid : public QTableWidget {
    Q_OBJECT
public:
    explicit TPositSGrid(QWidget* Parent = nullptr);

    int LastRow = 0;      // last filled row, 0 = empty page
    int SelectedRow = 1;  // 1 .. LastRow + 1
    int IteratedRow = 1;  // row being played
    bool Playing = false; // a scenario runs: the played row is marked red

    int RowCount() const { return rowCount(); }
    bool Full() const { return LastRow >= SceMaxRows; }
    QString Cell(int Row, int Col) const;
    void SetCell(int Row, int Col, const QString& Text);
    TSceRow Row(int R) const;
    std::vector<TSceRow> Rows() const;

    // Appends after the last row; false on a full page.
    bool AppendRow(const TSceRow& R);
    // Inserts at the selection; false on a full page. At the empty row the
    // selection moves below the new row, elsewhere it stays on it.
    bool InsertRow(const TSceRow& R);
    // Deletes the selected row; the empty row below the settings deletes nothing.
    void DeleteSelected();
    // Empties the page: two grid rows, LastRow 0, selection 1.
    void ClearPage();
    // Takes every cell, the rows, LastRow and the selection of Other.
    void CopyFrom(const TPositSGrid& Other);
    void SetSelectedRow(int R);
    // Scrolls so that Row is the top row.
    void ScrollToRow(int R);

signals:
    // A release on the dwell cell of a filled row.
    void DwellCellClicked(int Row);
    // A double click on the selected filled row.
    void SelectedRowActivated(int Row);

protected:
    void mouseReleaseEvent(QMouseEvent* E) override;
    void mouseDoubleClickEvent(QMouseEvent* E) override;

private:
    void SetRowCount(int N);
    void ClearRow(int R);
};
