/*
 * Turns a template file name into a usable report template, and back into a file. A name is first
 * brought to its one spelling, then resolved under the home folder and parsed; whatever goes wrong
 * on the way, the caller still gets a layout it can print. Saving takes the same route in reverse,
 * so a saved template is found again by the next load. No state is kept between calls, so each
 * load reads the disk afresh.
 */
#include "core/reportengine/TemplateStore.h"

#include "core/FileWrite.h"
#include "core/Home.h"
#include "core/Messages.h"
#include "core/reportengine/BuiltinTemplates.h"
#include "core/reportengine/TemplateXml.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace TemplateStore {

namespace {

ReportTemplate fallback(const QString &file)
{
    if (auto t = BuiltinTemplates::forFile(file))
        return *t;
    // A file we carry no layout for: an empty page with a data band.
    ReportTemplate t;
    t.name = QFileInfo(file).completeBaseName();
    t.addBand(ReportBand::Kind::MasterData, 20);
    return t;
}

// Keeps a missing file apart from an unreadable one: with exists false, parsed holds just its
// defaults and its status, Ok, means nothing.
struct ReadResult
{
    bool exists = false;
    TemplateXml::Result parsed;
};

ReadResult readFile(const QString &file)
{
    ReadResult r;
    QFile f(Home::path(file));
    if (!f.exists())
        return r;
    r.exists = true;
    // Checked before readAll, so an oversized file is not pulled into memory first.
    if (f.size() > TemplateXml::kMaxFileSize) {
        r.parsed.status = TemplateXml::Result::Status::NotOurs;
        r.parsed.error = QStringLiteral("文件过大");
        return r;
    }
    // A file that exists but can't be opened counts as damaged, not as foreign, so isForeignFile
    // answers false for it.
    if (!f.open(QIODevice::ReadOnly)) {
        r.parsed.status = TemplateXml::Result::Status::Damaged;
        r.parsed.error = f.errorString();
        return r;
    }
    r.parsed = TemplateXml::read(f.readAll());
    return r;
}

} // namespace

QString canonicalName(const QString &file)
{
    QString f = file;
    f.replace(QLatin1Char('\\'), QLatin1Char('/'));
    for (const QString &known : BuiltinTemplates::files())
        if (f.compare(known, Qt::CaseInsensitive) == 0)
            return known;
    return f;
}

ReportTemplate load(const QString &file, Origin *origin)
{
    const QString name = canonicalName(file);
    ReadResult r = readFile(name);
    // Set before the first return, so every fallback below reports Builtin; just the parsed file
    // changes it to File.
    if (origin)
        *origin = Origin::Builtin;
    if (!r.exists)
        return fallback(name);
    if (r.parsed.status == TemplateXml::Result::Status::NotOurs) {
        Messages::instance().warning(
            QStringLiteral("“%1”不是本系统的报表模板（%2），将按默认格式打印。").arg(name, r.parsed.error));
        return fallback(name);
    }
    if (r.parsed.status == TemplateXml::Result::Status::Damaged) {
        Messages::instance().warning(
            QStringLiteral("报表模板“%1”已损坏（%2），将按默认格式打印。").arg(name, r.parsed.error));
        return fallback(name);
    }
    if (origin)
        *origin = Origin::File;
    return r.parsed.tpl;
}

bool isForeignFile(const QString &file)
{
    const ReadResult r = readFile(canonicalName(file));
    return r.exists && r.parsed.status == TemplateXml::Result::Status::NotOurs;
}

// error must point to a string, since each failure path writes through it without a check. It is
// left untouched on success.
bool save(const QString &file, const ReportTemplate &tpl, QString *error)
{
    const QString path = Home::path(canonicalName(file));
    if (!QDir().mkpath(QFileInfo(path).path())) {
        *error = QStringLiteral("无法建立文件夹“%1”").arg(QFileInfo(path).path());
        return false;
    }
    QString reason;
    if (!FileWrite::replace(path, TemplateXml::write(tpl), &reason)) {
        *error = QStringLiteral("无法写入“%1”：%2").arg(path, reason);
        return false;
    }
    return true;
}

} // namespace TemplateStore
