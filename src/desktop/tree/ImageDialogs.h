#pragma once

#include "tree/ImageLibraryRules.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QImage>
#include <QPushButton>
#include <QWidget>

#include <functional>
#include <memory>

class CDBTree;
class QTableView;

// A child window that shows an off-screen buffer.
class CMyCanvas : public QWidget
{
    Q_OBJECT
public:
    explicit CMyCanvas(QWidget* parent = nullptr);
    // Recreated only when the size changed and both sides are positive.
    void ResizeBuffer(int width, int height);
    QImage& Buffer() { return m_buffer; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_buffer;
};

// A button showing its own copy of one image; none shows an empty box.
class CMyImageButton : public QPushButton
{
    Q_OBJECT
public:
    explicit CMyImageButton(QWidget* parent = nullptr);
    void SetImage(const QImage* image);
    const QImage* Image() const { return m_image.get(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::unique_ptr<QImage> m_image;
};

// Name, (default type,) size of the loaded images.
class ImageListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    ImageListModel(ImageLibraryRules& rules, bool withType, QObject* parent);
    void Reset();
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    ImageLibraryRules& m_rules;
    bool m_withType;
};

// Picks the picture files to add; tests replace it.
using ImageFileChooser = std::function<QStringList(QWidget* parent)>;

// The icon library: manages all icons, or chooses the icon of one branch.
class ImagesDlg : public QDialog
{
    Q_OBJECT
public:
    ImagesDlg(QWidget* parent, I_Db* db, CDBTree* tree, int* iconId, bool management, const QString& caption);
    ~ImagesDlg() override;

    void SetFileChooser(ImageFileChooser chooser) { m_chooser = std::move(chooser); }
    ImageLibraryRules& Rules() { return m_rules; }
    QTableView* List() const { return m_list; }
    QPushButton* NoIconButton() const { return m_noIcon; }
    QPushButton* TypeButton(int subType) const { return m_types[std::size_t(subType)]; }
    void AddFiles();
    void DeleteSelected();
    void SetDefaultType(int subType);
    void accept() override;
    void NoIcon();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::vector<int> SelectedRows() const;
    void Refill(int select);
    void UpdatePreview();
    // False when the database refused a write.
    bool Apply();

    I_Db* m_db;
    CDBTree* m_tree;
    int* m_iconId;
    bool m_management;
    ImageLibraryRules m_rules;
    ImageListModel* m_model;
    QTableView* m_list;
    CMyCanvas* m_canvas;
    QPushButton* m_noIcon;
    std::array<QPushButton*, 5> m_types{};
    ImageFileChooser m_chooser;
};

// The picture chooser of the image items of graph pages.
class ImageListDlg : public QDialog
{
    Q_OBJECT
public:
    ImageListDlg(QWidget* parent, I_Db* db, const QString& caption, int* imageId, CDBTree* tree);
    ~ImageListDlg() override;

    void SetFileChooser(ImageFileChooser chooser) { m_chooser = std::move(chooser); }
    ImageLibraryRules& Rules() { return m_rules; }
    QTableView* List() const { return m_list; }
    QPushButton* OkButton() const { return m_ok; }
    CMyImageButton* Preview() const { return m_preview; }
    void AddFiles();
    void DeleteSelected();
    void accept() override;

private:
    std::vector<int> SelectedRows() const;
    void SelectionChanged();

    I_Db* m_db;
    int* m_imageId;
    CDBTree* m_tree;
    ImageLibraryRules m_rules;
    ImageListModel* m_model;
    QTableView* m_list;
    CMyImageButton* m_preview;
    QPushButton* m_ok;
    ImageFileChooser m_chooser;
};
