/*
 * Declares the section's texts as public strings, which the constructor binds to their keys
 * through member pointers, and the one global object holding them.
 */
#pragma once

#include "settings/StrManager.h"

#include <QString>

// Section "TreeNotesDlg": the notes page of a tree item and the note editor.
class strTreeNotesDlg : public CStrSection
{
public:
    strTreeNotesDlg();
    ~strTreeNotesDlg() override;

    QString Date;
    QString Time;
    QString Note;
    QString Text;
    QString StatusType;
    QString ConfirmDelete;
    QString EmptyNote;
    QString New;
    QString Edit;
    QString Delete;
    QString VerClmnText;
    QString Verifiable;
    QString Confirm;
    QString VerValueVU;
    QString VerValueVC;
    QString VerValueNVU;
    QString VerValueVCF;
    // Holds "Yes" by default, and VerYes holds "No".
    QString VerNo;
    QString VerYes;
    QString MaxLength;
    QString WndCaption;
};

extern strTreeNotesDlg g_strTreeNotesDlg;
