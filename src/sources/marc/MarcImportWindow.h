#pragma once

#include "core/FormShowHook.h"
#include "sources/marc/MarcImport.h"

#include <QDialog>
#include <QSqlDatabase>

class QCheckBox;
class QLabel;
class QPushButton;
class QTableView;

namespace sources {

class MarcPreviewModel;

// The window of both ISO 2709 imports: open a file, preview it through the
// mapping table, import the preview. The book window adds the pre-catalogue
// import and the shelf-number option; the periodical window has neither.
class MarcImportWindow : public FormShowHook<QDialog>
{
    Q_OBJECT

public:
    // An invalid connection means the data module's main connection.
    MarcImportWindow(MarcImportKind kind, const QSqlDatabase &db, QWidget *parent);
    ~MarcImportWindow() override;

    QPushButton *Button1 = nullptr; // 打开Marc数据
    QPushButton *Button4 = nullptr; // 预览Marc数据
    QPushButton *Button5 = nullptr; // 导入Marc数据到数据库
    QPushButton *Button3 = nullptr; // 导入Marc数据到预编库 (books)
    QPushButton *Button2 = nullptr; // 关  闭
    QCheckBox *CheckBox1 = nullptr; // the price option
    QCheckBox *CheckBox2 = nullptr; // 自动获取种次号 (books)
    QCheckBox *CheckBox3 = nullptr; // the numbering option
    QLabel *Label16 = nullptr; // open state
    QLabel *Label6 = nullptr; // records
    QLabel *Label7 = nullptr; // preview rows
    QTableView *ListView3 = nullptr;

    const MarcPreview &currentPreview() const { return m_preview; }

public slots:
    void FormShow() override;
    void Button1Click();
    void Button4Click();
    void Button5Click();
    void Button3Click();
    void Button2Click();

private:
    QSqlDatabase database() const;
    void setPreview(MarcPreview preview);
    void importInto(MarcTarget target);

    MarcImportKind m_kind;
    QSqlDatabase m_db;
    QList<MarcMapping> m_mapping;
    MarcRecords m_records;
    MarcPreview m_preview;
    MarcPreviewModel *m_model = nullptr;
};

} // namespace sources
