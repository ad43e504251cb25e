#pragma once

#include "model/dbinterface/NoteRec.h"

#include <QDialog>

class QDateEdit;
class QDialogButtonBox;
class QPlainTextEdit;
class QTimeEdit;

// The modal editor of one note: its date, time of day and text. The caller's note
// changes only when OK succeeds (exec() gives Accepted); a refused blank text keeps
// the editor open, Cancel leaves the note as it was.
class CDlgNotes : public QDialog
{
    Q_OBJECT
public:
    CDlgNotes(QWidget* parent, NoteRec& note);

    QDateEdit* DatePicker() const { return m_date; }
    QTimeEdit* TimePicker() const { return m_time; }
    QPlainTextEdit* TextEdit() const { return m_text; }
    QDialogButtonBox* Buttons() const { return m_buttons; }

    void accept() override;

private:
    void OnTextChanged();

    NoteRec& m_note;
    QDateEdit* m_date;
    QTimeEdit* m_time;
    QPlainTextEdit* m_text;
    QDialogButtonBox* m_buttons;
};
