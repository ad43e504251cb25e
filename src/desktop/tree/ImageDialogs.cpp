/*
 * Lets the user browse, add and delete stored images and pick one, in two dialogs: ImagesDlg for
 * tree icons with default types, ImageListDlg for pictures. Each owns an ImageLibraryRules that
 * holds the working list; ImageListModel shows that list without keeping a copy. After a change to
 * the rules the dialog resets the model, selects a row again and redraws the preview, in that
 * order. OK passes the changes to the rules' Apply, and the chosen id is read only afterwards and
 * written through the caller's pointer. A store the database refuses keeps the dialog open.
 */
#include "tree/ImageDialogs.h"

#include "tree/TableSelection.h"
#include "app/controls/OneValueDialogs.h"
#include "model/dbinterface/Image.h"
#include "settings/StrBearings.h"
#include "settings/StrCommon.h"
#include "settings/UserGlobalSettings.h"
#include "tree/DBTree.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

namespace {

constexpr int kPictureLimit = 1024;

// The default chooser of both dialogs, called through m_chooser. A cancelled file dialog gives an
// empty list.
QStringList ChooseImageFiles(QWidget* parent)
{
    return QFileDialog::getOpenFileNames(parent, QString(), QString(),
                                         QStringLiteral("Image files (*.png *.bmp *.jpg *.jpeg *.gif *.ico);;"
                                                        "All Files (*)"));
}

QTableView* MakeList(QWidget* parent, QAbstractItemModel* model)
{
    auto* list = new QTableView(parent);
    list->setModel(model);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Several rows can be selected for deletion, so code that needs a single image must check the
    // row count or take the first row.
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->verticalHeader()->hide();
    list->horizontalHeader()->setStretchLastSection(true);
    return list;
}

// Handed to Apply as a callback by both dialogs; a dialog opened without a tree makes it do
// nothing.
void RefreshTree(CDBTree* tree)
{
    if (!tree)
        return;
    tree->FreeIconCache();
    tree->UpdateItemHeights(nullptr);
    tree->viewport()->update();
}

} // namespace

CMyCanvas::CMyCanvas(QWidget* parent)
    : QWidget(parent)
{
}

void CMyCanvas::ResizeBuffer(int width, int height)
{
    // An unchanged size keeps the drawn content; a zero or negative size is ignored and the old
    // buffer stays.
    if (width <= 0 || height <= 0 || (m_buffer.width() == width && m_buffer.height() == height))
        return;
    m_buffer = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels until it is filled.
    m_buffer.fill(Qt::white);
}

void CMyCanvas::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Drawn unscaled from the top left corner. Whoever draws into the buffer must call update() to
    // make it visible.
    painter.drawImage(0, 0, m_buffer);
}

CMyImageButton::CMyImageButton(QWidget* parent)
    : QPushButton(parent)
{
}

void CMyImageButton::SetImage(const QImage* image)
{
    // The button keeps its own QImage, so it can still paint after the list's entry has been
    // deleted. QImage shares its pixels, which makes the copy cheap.
    m_image = image ? std::make_unique<QImage>(*image) : nullptr;
    update();
}

// Replaces the normal push button painting, so neither frame nor text appears, just the preview; a
// null image goes to DrawImagePreview as null.
void CMyImageButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    DrawImagePreview(painter, rect(), m_image.get());
}

ImageListModel::ImageListModel(ImageLibraryRules& rules, bool withType, QObject* parent)
    : QAbstractTableModel(parent)
    , m_rules(rules)
    , m_withType(withType)
{
}

// The rules change their rows without telling the model, so views learn of it through a full
// reset. A reset clears the selection without a selectionChanged signal, which is why callers
// select a row and refresh the preview themselves.
void ImageListModel::Reset()
{
    beginResetModel();
    endResetModel();
}

int ImageListModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : m_rules.Count();
}

int ImageListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : (m_withType ? 3 : 2);
}

QVariant ImageListModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_rules.Count())
        return {};
    const tImage& image = m_rules.At(index.row());
    // Without the type column, view column 1 stands for size, which is case 2 here; column 0 is
    // the name in both layouts. headerData uses the same mapping and must stay in step.
    const int column = m_withType || index.column() == 0 ? index.column() : 2;
    switch (column) {
    case 0:
        return image.Name;
    case 1:
        return ImageLibraryRules::DefaultTypeText(image.SubType);
    default:
        return ImageLibraryRules::SizeText(image);
    }
}

QVariant ImageListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    const int column = m_withType || section == 0 ? section : 2;
    return column == 0 ? g_strIconsDld.Name : column == 1 ? g_strIconsDld.Type : g_strIconsDld.Size;
}

// With management set, the type buttons are visible and a double click renames; otherwise the
// no-icon button is visible and a double click picks the icon. A MaxTreeIcoSize of 0 or less is
// replaced by 128 for the rules.
ImagesDlg::ImagesDlg(QWidget* parent, I_Db* db, CDBTree* tree, int* iconId, bool management, const QString& caption)
    : QDialog(parent)
    , m_db(db)
    , m_tree(tree)
    , m_iconId(iconId)
    , m_management(management)
    , m_rules(db, 1, GetUserSettings().MaxTreeIcoSize > 0 ? GetUserSettings().MaxTreeIcoSize : 128)
    , m_chooser(ChooseImageFiles)
{
    setWindowTitle(caption.isEmpty() ? g_strIconsDld.WndCpt : caption);
    m_model = new ImageListModel(m_rules, true, this);
    m_list = MakeList(this, m_model);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_canvas = new CMyCanvas(this);
    m_canvas->setFixedSize(160, 160);
    m_canvas->ResizeBuffer(160, 160);
    auto* add = new QPushButton(g_strIconsDld.Add, this);
    auto* del = new QPushButton(g_strIconsDld.Delete, this);
    m_noIcon = new QPushButton(g_strIconsDld.NoIco, this);
    // The position in this array is the sub type given to SetDefaultType, from 0 for none to 4, so
    // the order must not change.
    const QString* typeTexts[] = {&g_strIconsDld.Type_None, &g_strIconsDld.Type_Machine, &g_strIconsDld.Type_MP_1D,
                                  &g_strIconsDld.Type_MP_2D, &g_strIconsDld.Type_MP_3D};
    auto* side = new QVBoxLayout;
    side->addWidget(m_canvas);
    side->addWidget(add);
    side->addWidget(del);
    side->addWidget(m_noIcon);
    for (int i = 0; i < 5; ++i) {
        m_types[std::size_t(i)] = new QPushButton(*typeTexts[i], this);
        m_types[std::size_t(i)]->setVisible(management);
        side->addWidget(m_types[std::size_t(i)]);
        connect(m_types[std::size_t(i)], &QPushButton::clicked, this, [this, i] { SetDefaultType(i); });
    }
    m_noIcon->setVisible(!management);
    side->addStretch();
    auto* ok = new QPushButton(g_strCommon.OK, this);
    auto* cancel = new QPushButton(g_strCommon.Cancel, this);
    side->addWidget(ok);
    side->addWidget(cancel);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addLayout(side);
    resize(620, 420);

    connect(add, &QPushButton::clicked, this, &ImagesDlg::AddFiles);
    connect(del, &QPushButton::clicked, this, &ImagesDlg::DeleteSelected);
    connect(m_noIcon, &QPushButton::clicked, this, &ImagesDlg::NoIcon);
    connect(ok, &QPushButton::clicked, this, &ImagesDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_list, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        if (!m_management) {
            // Accept takes the first selected row, so any wider selection is first reduced to the
            // row that was clicked.
            SelectOnlyRow(m_list, index.row());
            accept();
            return;
        }
        OneParamDlg dlg(g_strIconsDld.Name, g_strCommon.Name, m_rules.At(index.row()).Name, this);
        if (dlg.exec() == QDialog::Accepted) {
            m_rules.Rename(index.row(), dlg.GetValue());
            Refill(index.row());
        }
    });
    connect(m_list, &QTableView::customContextMenuRequested, this, [this](const QPoint& at) {
        const std::vector<int> rows = SelectedRows();
        // The type is set for one image at a time; with no row or several rows selected no menu
        // appears.
        if (rows.size() != 1)
            return;
        const int current = m_rules.At(rows.front()).SubType;
        QMenu menu(this);
        const QString* texts[] = {&g_strIconsDld.Type_Machine, &g_strIconsDld.Type_MP_1D, &g_strIconsDld.Type_MP_2D,
                                  &g_strIconsDld.Type_MP_3D};
        QAction* none = menu.addAction(g_strIconsDld.Type_None);
        none->setCheckable(true);
        none->setChecked(current == 0);
        none->setData(0);
        // This array starts at the machine type, so the sub type is i + 1: i = 2 is the 2D point,
        // sub type 3, matching the buttons.
        for (int i = 0; i < 4; ++i) {
            QAction* a = menu.addAction(g_strIconsDld.SetAs + *texts[i]);
            a->setCheckable(true);
            a->setChecked(current == i + 1);
            a->setData(i + 1);
        }
        // A menu closed without a choice returns null and changes nothing.
        if (QAction* chosen = menu.exec(m_list->viewport()->mapToGlobal(at)))
            SetDefaultType(chosen->data().toInt());
    });

    m_rules.Load();
    m_model->Reset();
    // The selection model exists only once the view has its model. Connected after the first load,
    // the slot runs from here on with rows in place.
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this, &ImagesDlg::UpdatePreview);
    const int id = iconId ? *iconId : 0;
    const int row = m_rules.RowOfId(id);
    // A known id selects its row. An id of 1 or more without a row falls back to the first row; 0
    // or less without a row leaves nothing selected.
    if (row >= 0)
        SelectOnlyRow(m_list, row);
    else if (id >= 1)
        SelectOnlyRow(m_list, 0);
    UpdatePreview();
}

ImagesDlg::~ImagesDlg() = default;

std::vector<int> ImagesDlg::SelectedRows() const
{
    return SelectedRowsOf(m_list);
}

void ImagesDlg::Refill(int select)
{
    // Read before the reset and put back after the selection, since both can move the list.
    const int scroll = m_list->verticalScrollBar() ? m_list->verticalScrollBar()->value() : 0;
    m_model->Reset();
    SelectOnlyRow(m_list, select);
    if (m_list->verticalScrollBar())
        m_list->verticalScrollBar()->setValue(scroll);
    UpdatePreview();
}

void ImagesDlg::UpdatePreview()
{
    // With several rows selected the first one is shown; with none, a null picture is passed on.
    const std::vector<int> rows = SelectedRows();
    QPainter painter(&m_canvas->Buffer());
    const QImage* picture = rows.empty() ? nullptr : m_rules.At(rows.front()).Picture.get();
    DrawImagePreview(painter, m_canvas->Buffer().rect(), picture);
    // Ends drawing on the buffer before the canvas is asked to paint from it.
    painter.end();
    m_canvas->update();
}

void ImagesDlg::AddFiles()
{
    const QStringList paths = m_chooser ? m_chooser(this) : QStringList();
    if (paths.isEmpty())
        return;
    m_rules.AddFiles(paths, true);
    // Selects the last row, taking the new images to be at the end. An empty list would give -1.
    Refill(m_rules.Count() - 1);
}

void ImagesDlg::DeleteSelected()
{
    // Delete returns the row to select afterwards, so its result goes straight into the refill.
    Refill(m_rules.Delete(SelectedRows()));
}

void ImagesDlg::SetDefaultType(int subType)
{
    const std::vector<int> rows = SelectedRows();
    // The buttons stay enabled for any selection, so the single-row rule is enforced here for them
    // too.
    if (rows.size() != 1)
        return;
    m_rules.SetDefaultType(rows.front(), subType);
    Refill(rows.front());
}

// False only when the store was refused. If the rules' Apply returns false for another reason, the
// dialog may still close.
bool ImagesDlg::Apply()
{
    // Refused by the database (its box said why): the dialog stays open.
    return m_rules.Apply([this] { RefreshTree(m_tree); }) || !m_rules.StoreRefused();
}

void ImagesDlg::accept()
{
    if (!Apply())
        return;
    // The id is read after Apply, when new images have their stored ids. The old value goes along
    // too, so the rules can decide what an OK without a selected row means.
    if (m_iconId) {
        const std::vector<int> rows = SelectedRows();
        *m_iconId = ImageLibraryRules::IconIdAfterOk(*m_iconId, rows.empty() ? 0 : m_rules.At(rows.front()).ID,
                                                     !rows.empty());
    }
    QDialog::accept();
}

// Pending additions, deletions and type changes are still stored; just the caller's id becomes 0.
// The selection is ignored.
void ImagesDlg::NoIcon()
{
    if (!Apply())
        return;
    if (m_iconId)
        *m_iconId = 0;
    QDialog::accept();
}

// Both keys act on the list only while it has the focus. Everything else goes to QDialog, which
// handles Enter and Escape.
void ImagesDlg::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Delete && m_list->hasFocus()) {
        DeleteSelected();
        return;
    }
    if (event->matches(QKeySequence::SelectAll) && m_list->hasFocus()) {
        m_list->selectAll();
        return;
    }
    QDialog::keyPressEvent(event);
}

ImageListDlg::ImageListDlg(QWidget* parent, I_Db* db, const QString& caption, int* imageId, CDBTree* tree)
    : QDialog(parent)
    , m_db(db)
    , m_imageId(imageId)
    , m_tree(tree)
    , m_rules(db, 2, kPictureLimit)
    , m_chooser(ChooseImageFiles)
{
    setWindowTitle(caption);
    m_model = new ImageListModel(m_rules, false, this);
    m_list = MakeList(this, m_model);
    m_preview = new CMyImageButton(this);
    m_preview->setFixedSize(200, 200);
    m_ok = new QPushButton(g_strCommon.OK, this);
    auto* cancel = new QPushButton(g_strCommon.Cancel, this);
    auto* add = new QPushButton(g_strCommon.Add, this);
    auto* del = new QPushButton(g_strCommon.Delete, this);
    auto* side = new QVBoxLayout;
    side->addWidget(m_preview);
    side->addWidget(add);
    side->addWidget(del);
    side->addStretch();
    side->addWidget(m_ok);
    side->addWidget(cancel);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addLayout(side);
    resize(560, 380);

    connect(add, &QPushButton::clicked, this, &ImageListDlg::AddFiles);
    connect(del, &QPushButton::clicked, this, &ImageListDlg::DeleteSelected);
    connect(m_ok, &QPushButton::clicked, this, &ImageListDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // accept() takes no index; it works from the selection, as the OK button does.
    connect(m_list, &QTableView::doubleClicked, this, &ImageListDlg::accept);

    m_rules.Load();
    m_model->Reset();
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this, &ImageListDlg::SelectionChanged);
    // A null pointer counts as -1, and a negative id selects the first row. An id of 0 or more is
    // looked up, with no fallback to the first row.
    const int id = imageId ? *imageId : -1;
    SelectOnlyRow(m_list, id < 0 ? 0 : m_rules.RowOfId(id));
    SelectionChanged();
}

ImageListDlg::~ImageListDlg() = default;

std::vector<int> ImageListDlg::SelectedRows() const
{
    return SelectedRowsOf(m_list);
}

void ImageListDlg::SelectionChanged()
{
    const std::vector<int> rows = SelectedRows();
    // OK needs a selected picture; this slot is the one place that switches the button.
    m_ok->setEnabled(!rows.empty());
    m_preview->SetImage(rows.empty() ? nullptr : m_rules.At(rows.front()).Picture.get());
}

void ImageListDlg::AddFiles()
{
    const QStringList paths = m_chooser ? m_chooser(this) : QStringList();
    if (!paths.isEmpty())
        m_rules.AddFiles(paths, false);
    // Runs after a cancelled choice as well, so the selection is set anew in either case.
    m_model->Reset();
    // 0 is treated as no temporary picture, and -1 is then passed as the row; otherwise the newest
    // addition is selected.
    const int last = m_rules.LastTemporaryId();
    SelectOnlyRow(m_list, last == 0 ? -1 : m_rules.RowOfId(last));
    m_list->setFocus();
    // Called directly because the reset clears the selection silently, and the OK button and
    // preview could otherwise show the old state.
    SelectionChanged();
}

void ImageListDlg::DeleteSelected()
{
    const int select = m_rules.Delete(SelectedRows());
    m_model->Reset();
    SelectOnlyRow(m_list, select);
    SelectionChanged();
}

void ImageListDlg::accept()
{
    // The row numbers are taken once, before the store, and used again after it, so this relies on
    // Apply keeping the rows in place.
    const std::vector<int> rows = SelectedRows();
    const int selected = rows.empty() ? 0 : m_rules.At(rows.front()).ID;
    // Row ids of new pictures are replaced by stored ones during the apply.
    if (!m_rules.Apply([this] { RefreshTree(m_tree); }) && m_rules.StoreRefused())
        return;
    // Read a second time because the id may have changed in Apply. If it was 0 before the store, 0
    // is passed on whatever it is now.
    const int stored = rows.empty() ? 0 : m_rules.At(rows.front()).ID;
    // A caller that passed no pointer still gets the changes stored, without a chosen id.
    if (m_imageId)
        *m_imageId = ImageLibraryRules::PictureIdAfterOk(int(rows.size()), selected != 0 ? stored : 0);
    QDialog::accept();
}
