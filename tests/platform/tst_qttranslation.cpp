/*
 * Builds the context menu of one line edit before and after the Qt translation is installed, and
 * expects English first and Chinese afterwards.
 */
#include <QtTest>

#include <QLineEdit>
#include <QMenu>

#include "platform/QtTranslation.h"

using namespace Qt::Literals::StringLiterals;

// Qt's own texts come in Chinese: a field's right-click menu (the package
// depends on qt6-translations-l10n, scripts/deps.sh installs it).
class TestQtTranslation : public QObject
{
    Q_OBJECT

private slots:
    void fieldMenuIsChinese()
    {
        QLineEdit field;
        const std::unique_ptr<QMenu> before(field.createStandardContextMenu());
        // Pins the English starting point, so the Chinese found later must come from the install
        // call.
        QVERIFY(before->actions().constFirst()->text().startsWith(u"&Undo"_s));

        QVERIFY(platform::installQtTranslation());
        const std::unique_ptr<QMenu> after(field.createStandardContextMenu());
        QStringList texts;
        for (const QAction *action : after->actions()) {
            // A separator has no words and would fail the Han check below.
            if (!action->isSeparator())
                texts << action->text();
        }
        for (const QString &text : texts)
            QVERIFY2(text.contains(QRegularExpression(u"\\p{Han}"_s)), qPrintable(texts.join(u" | "_s)));
    }
};

QTEST_MAIN(TestQtTranslation)
#include "tst_qttranslation.moc"
