#pragma once

#include <QString>

#include <functional>
#include <optional>

class QLineEdit;
class QSqlDatabase;
struct TIdCardRecord;

namespace circulation {

// The fields of an ID card that the system uses, decoded from GBK and
// trimmed of blanks and control characters.
struct IdCardData
{
    QString name;
    QString sex;
    QString birthDate; // as the library writes it, "19800101"
    QString address;
    QString idNumber;
    QString photoFile;
};

IdCardData decodeIdCard(const TIdCardRecord &record);

// The card devices as the windows use them, with the messages of each
// failure. Library names come from the installation settings.
namespace CardDevices {

// Binds the ID-card library and names the card reader/writer library, from
// the installation settings; a relative name is taken below the home
// folder. Silent; call once at start-up.
void bind();

// Reads an ID card; `site` gets the card's fields while the port is open.
// Failures show "没有找到身份证读卡器！", "打开身份证读卡器端口失败！" or
// "读取身份证信息错误！请放好身份证！" ("提示", warning); a reader on a low
// port ends silently. True when the site step ran.
bool ReadIdCard(const std::function<void(const IdCardData &)> &site);

// The ID-card command of the desks and account windows: the card's number
// into Edit11; for a registered ID its reader number into Edit1 and
// `lookUp` runs. An unregistered ID leaves everything else as it was.
bool ReadIdCardAtDesk(const QSqlDatabase &db, QLineEdit *Edit11, QLineEdit *Edit1,
                      const std::function<void()> &lookUp);

// The reader number on a contactless card, untrimmed; nothing (after the
// stock error "初始化失败！") when the card cannot be read.
std::optional<QString> ReadReaderCard();
// The card-read command of a window: the text into `edit`, then `search`.
bool ReadReaderCardInto(QLineEdit *edit, const std::function<void()> &search);

enum class WriteResult { Empty, TooLong, Failed, Written };
// Writes a reader number to a card: nothing is sent for an empty number
// ("请先输入读者编号，在写卡！", stock warning), "初始化失败！请重新写入！"
// (stock error) when the device refuses, "写卡成功！请继续输入其它信息！"
// (stock information) when written.
WriteResult WriteReaderCard(const QString &readerNo);

} // namespace CardDevices

} // namespace circulation
