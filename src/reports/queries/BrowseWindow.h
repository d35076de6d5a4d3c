#pragma once

#include "reports/queries/QueryWindow.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace reports {

// The browse windows of one table: a tree at the left, the quick search
// (number, pinyin or name; contained or equal) and the shared toolbar.
class BrowseWindow : public QueryWindow
{
    Q_OBJECT
public:
    const BrowseProfile &profile() const { return m_profile; }

    QTreeWidget *TreeView1 = nullptr;
    QLineEdit *Edit1 = nullptr;
    QRadioButton *RadioButton1 = nullptr;
    QRadioButton *RadioButton2 = nullptr;
    QRadioButton *RadioButton3 = nullptr;
    QCheckBox *CheckBox1 = nullptr; // "模糊查询"
    QToolButton *SpeedButton1 = nullptr; // search

public slots:
    void FormShow() override;
    void TreeView1Click();
    void SpeedButton1Click();
    void SpeedButton20Click() override;

protected:
    BrowseWindow(const QueryWindowSetup &setup, const BrowseProfile &profile, const GridColumns &columns,
                 const QStringList &radioCaptions, QWidget *parent);

    Query conditionQuery(const CompiledCondition &condition) const override;
    // Clears and fills the tree (on every showing).
    virtual void fillTree() = 0;
    // The query of a click on a node other than the "all" node.
    virtual std::optional<Query> nodeQuery() const = 0;
    virtual QString allCaption() const = 0;

private:
    const BrowseProfile &m_profile;
};

// "书籍资料查询" and "期刊资料查询": the book-type tree from its cache file.
class ItemBrowseWindow : public BrowseWindow
{
    Q_OBJECT
public:
    // The recursive tree builder: the classes below parentId under parent.
    Q_INVOKABLE void AddClass(qint64 parentId, QTreeWidgetItem *parent);

protected:
    ItemBrowseWindow(const QueryWindowSetup &setup, const BrowseProfile &profile, const GridColumns &columns,
                     const QStringList &radioCaptions, const QString &allCaption, QWidget *parent);
    void fillTree() override;
    std::optional<Query> nodeQuery() const override;
    QString allCaption() const override { return m_all; }

private:
    QString m_all;
};

class Tfrmbookfind : public ItemBrowseWindow
{
    Q_OBJECT
public:
    explicit Tfrmbookfind(QWidget *parent = nullptr);
};

class Tfrmqikanfind : public ItemBrowseWindow
{
    Q_OBJECT
public:
    explicit Tfrmqikanfind(QWidget *parent = nullptr);
};

// "读者资料查询": the reader types at the left, the card read and the
// expired cards.
class Tfrmreaderfind : public BrowseWindow
{
    Q_OBJECT
public:
    explicit Tfrmreaderfind(QWidget *parent = nullptr);

    QPushButton *BitBtn6 = nullptr; // "读卡"
    QToolButton *SpeedButton2 = nullptr; // "到期查询"

public slots:
    void BitBtn6Click();
    void SpeedButton2Click();

protected:
    void fillTree() override;
    std::optional<Query> nodeQuery() const override;
    QString allCaption() const override;
};

} // namespace reports
