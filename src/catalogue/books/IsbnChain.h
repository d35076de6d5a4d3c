#pragma once

#include "catalogue/items/PagedList.h"
#include "core/Z3950Search.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QWidget;
class TfrmDaoChu;

namespace catalogue {

class NumberedItemDialog;

// The book dialog's look-ups in the outside sources: by ISBN its own books,
// the pre-catalogue, the catalogue server and then Z39.50, and by title
// Z39.50 alone. What is found goes into the dialog's row; what Z39.50 finds
// is uploaded to the catalogue server, an ISBN it does not find recorded
// there.
class IsbnChain
{
public:
    // The search boxes of the dialog's "特色功能" group.
    struct Fields
    {
        QLineEdit *isbn = nullptr; // Edit2
        QLineEdit *title = nullptr; // Edit12
        QCheckBox *preCatalogue = nullptr; // CheckBox8
        QRadioButton *backupServer = nullptr; // RadioButton3
        QLabel *status = nullptr; // Label43
    };
    // What the chain asks of the book dialog beyond its row.
    struct Dialog
    {
        // One of several books (the book picker), below anchor.
        std::function<std::optional<qint64>(const BoundSql &query, QWidget *anchor)> pickBook;
        std::function<void(qint64 id, const QStringList &columns)> copyBook;
        std::function<void()> fillShelfNumber;
        std::function<void()> fetchCover;
    };

    // lastIsbn: the dialog's ISBN of the last look-up, which names the covers.
    IsbnChain(NumberedItemDialog &dialog, const Fields &fields, Dialog hooks, QString &lastIsbn);
    ~IsbnChain();

    // dm's ADOConnection3 unless set.
    QSqlDatabase catalogueServer() const;
    void setCatalogueServer(const QSqlDatabase &server);

    void searchIsbn(); // the whole chain for the ISBN box
    void searchServer(); // the catalogue server, then Z39.50
    void searchZ3950(); // Z39.50 by ISBN
    void searchTitle(); // Z39.50 by the title box
    // The completion of either Z39.50 search.
    void searchDone(Z3950Search::Outcome outcome, const QString &error);

private:
    bool catalogueServerOpen() const;
    void filled();
    void startZ3950(const QString &waitText, const QString &query, int maxRecords);
    void uploadSearchResult();

    NumberedItemDialog &m_dialog;
    Fields m_fields;
    Dialog m_hooks;
    QString &m_lastIsbn;
    QSqlDatabase m_server;
    bool m_serverSet = false;
    bool m_titleSearch = false;
    QString m_searchedIsbn; // what the running Z39.50 ISBN search asked for
    std::unique_ptr<TfrmDaoChu> m_wait;
};

} // namespace catalogue
