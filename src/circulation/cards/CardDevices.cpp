/*
 * Turns the ID-card reader and the contactless card device into plain calls for the windows.
 * bind() names the libraries of both, so it belongs before the first read or write. An ID card
 * arrives as a record of fixed-size fields, is decoded by decodeIdCard and handed to the caller's
 * step; a contactless card carries one GBK text, the reader number. Failures are told to the
 * operator here, and the callers get only a result to branch on.
 */
#include "circulation/cards/CardDevices.h"

#include "circulation/readers/Readers.h"
#include "core/Db.h"
#include "core/Gbk.h"
#include "core/Home.h"
#include "core/InstallSettings.h"
#include "core/Messages.h"
#include "platform/CardReaderWriter.h"
#include "platform/IdCardReader.h"

#include <QDir>
#include <QLineEdit>

namespace circulation {

namespace {

// Decoding comes before trimming, so blanks are judged as characters and the full-width space
// counts as one too. Blanks inside the text stay: " 张 三  " has 6 characters, begin stops at 1 and
// end at 4, which leaves "张 三".
QString field(const char *data, std::size_t size)
{
    const QString text = Gbk::decode(idCardField(data, size));
    int begin = 0;
    int end = int(text.size());
    auto blank = [](QChar c) { return c.unicode() <= 0x20 || c.unicode() == 0x7f || c.isSpace(); };
    while (begin < end && blank(text[begin]))
        ++begin;
    // The bound on begin matters for a field of nothing but blanks: begin has already reached end,
    // so the result is empty.
    while (end > begin && blank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

QString libraryPath(const QString &name)
{
    // A bare file name stays without a folder, and so does an empty one; "cards/reader.dll" has a
    // slash and is taken below the home folder.
    if (name.isEmpty() || QDir::isAbsolutePath(name) || !name.contains(QLatin1Char('/')))
        return name;
    return Home::path(name);
}

void stockWarning(const QString &text)
{
    Messages::instance().show(text, QStringLiteral("警告"), Messages::Icon::Warning);
}

void stockInformation(const QString &text)
{
    Messages::instance().show(text, QStringLiteral("信息"), Messages::Icon::Information);
}

} // namespace

IdCardData decodeIdCard(const TIdCardRecord &r)
{
    IdCardData d;
    d.name = field(r.Name, sizeof r.Name);
    d.sex = field(r.Sex, sizeof r.Sex);
    d.birthDate = field(r.Born, sizeof r.Born);
    d.address = field(r.Address, sizeof r.Address);
    d.idNumber = field(r.IDCardNo, sizeof r.IDCardNo);
    d.photoFile = field(r.PhotoFileName, sizeof r.PhotoFileName);
    return d;
}

namespace CardDevices {

void bind()
{
    const InstallSettings &s = InstallSettings::instance();
    IdCardReaderApi::instance().BindIdCardReaderApi(libraryPath(s.idCardLibrary()));
    CardReaderWriter::setLibrary(libraryPath(s.cardLibrary()));
}

bool ReadIdCard(const std::function<void(const IdCardData &)> &site)
{
    using R = IdCardReaderApi::Result;
    const R result = IdCardReaderApi::instance().ReadIdCard([&](const TIdCardRecord &record) {
        if (site)
            site(decodeIdCard(record));
    });
    switch (result) {
    case R::NoReader:
        Messages::instance().warning(QStringLiteral("没有找到身份证读卡器！"));
        break;
    case R::OpenFailed:
        Messages::instance().warning(QStringLiteral("打开身份证读卡器端口失败！"));
        break;
    case R::ReadFailed:
        Messages::instance().warning(QStringLiteral("读取身份证信息错误！请放好身份证！"));
        break;
    // Neither needs a message, but only Read makes the function return true.
    case R::PortNotUsed:
    case R::Read:
        break;
    }
    return result == R::Read;
}

bool ReadIdCardAtDesk(const QSqlDatabase &db, QLineEdit *Edit11, QLineEdit *Edit1,
                      const std::function<void()> &lookUp)
{
    QString number;
    bool read = false;
    try {
        // The database look-up runs inside the read step, so a DbError from it leaves through
        // ReadIdCard and is caught below. Edit11 is filled first and keeps the card's number even
        // then.
        read = ReadIdCard([&](const IdCardData &card) {
            Edit11->setText(card.idNumber);
            number = Readers::numberForIdCard(db, Edit11->text());
        });
    } catch (const DbError &e) {
        Messages::instance().error(e.message());
        return false;
    }
    if (!read || number.isEmpty())
        return false;
    // Done after ReadIdCard has returned, so that the look-up and its message boxes do not run
    // inside the read step.
    Edit1->setText(number);
    if (lookUp)
        lookUp();
    return true;
}

std::optional<QString> ReadReaderCard()
{
    QByteArray text;
    if (CardReaderWriter::HCE300_Read(&text) != 0) {
        Messages::instance().error(QStringLiteral("初始化失败！"));
        return std::nullopt;
    }
    return Gbk::decode(text);
}

bool ReadReaderCardInto(QLineEdit *edit, const std::function<void()> &search)
{
    const std::optional<QString> number = ReadReaderCard();
    if (!number)
        return false;
    edit->setText(*number);
    if (search)
        search();
    return true;
}

WriteResult WriteReaderCard(const QString &readerNo)
{
    if (readerNo.isEmpty()) {
        stockWarning(QStringLiteral("请先输入读者编号，在写卡！"));
        return WriteResult::Empty;
    }
    const QByteArray bytes = Gbk::encode(readerNo);
    // The limit counts encoded bytes, not characters: a Chinese character takes 2 in GBK, so
    // "读者12" needs 6. The check comes before the device is touched.
    if (bytes.size() > CardReaderWriter::MaxTextBytes) {
        stockWarning(QStringLiteral("读者编号超过%1字节，不能写卡！").arg(CardReaderWriter::MaxTextBytes));
        return WriteResult::TooLong;
    }
    if (CardReaderWriter::HCE300_Write(bytes) != 0) {
        Messages::instance().error(QStringLiteral("初始化失败！请重新写入！"));
        return WriteResult::Failed;
    }
    stockInformation(QStringLiteral("写卡成功！请继续输入其它信息！"));
    return WriteResult::Written;
}

} // namespace CardDevices

} // namespace circulation
