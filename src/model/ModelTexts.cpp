#include "model/ModelTexts.h"

strConfirmVal g_strConfirmVal;
strCommon g_strCommon;
strIconsDld g_strIconsDld;

strConfirmVal::strConfirmVal() : CStrSection(QStringLiteral("ConfirmVal"))
{
    AddText(QStringLiteral("NotesConfirmText"), &NotesConfirmText, QStringLiteral("Confirmed value %s"));
    AddText(QStringLiteral("NotesUnconfirmText"), &NotesUnconfirmText, QStringLiteral("Confirmation was removed"));
    AddText(QStringLiteral("DcNotesConfirmText"), &DcNotesConfirmText,
            QStringLiteral("Confirmed value %s in Data Cell %s"));
    AddText(QStringLiteral("DcNotesUnconfirmText"), &DcNotesUnconfirmText,
            QStringLiteral("Confirmation was removed from Data Cell %s"));
}

strCommon::strCommon() : CStrSection(QStringLiteral("Common"))
{
    AddText(QStringLiteral("ConfirmUndo"), &ConfirmUndo, QStringLiteral("Undo confirmation"));
}

strIconsDld::strIconsDld() : CStrSection(QStringLiteral("IconsDlg"))
{
    AddText(QStringLiteral("Type_None"), &Type_None, QStringLiteral("None"));
    AddText(QStringLiteral("Type_Machine"), &Type_Machine, QStringLiteral("Machine"));
    AddText(QStringLiteral("Type_MP_1D"), &Type_MP_1D, QStringLiteral("1D"));
    AddText(QStringLiteral("Type_MP_2D"), &Type_MP_2D, QStringLiteral("2D"));
    AddText(QStringLiteral("Type_MP_3D"), &Type_MP_3D, QStringLiteral("3D"));
}
