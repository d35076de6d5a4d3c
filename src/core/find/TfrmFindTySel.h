#pragma once

#include "core/FormShowHook.h"

#include <QDialog>
#include <QSqlDatabase>
#include <QVariant>

class DBGridEh;
class QPushButton;

// The value picker "选择列值": the distinct values of one field.
class TfrmFindTySel : public FormShowHook<QDialog>
{
    Q_OBJECT
public:
    explicit TfrmFindTySel(QWidget *parent = nullptr);

    // Binds the one column to the field of the query; false when it fails.
    bool setSource(const QSqlDatabase &db, const QString &sql, const QVariantList &binds,
                   const QString &field);
    DBGridEh *grid() const { return DBGridEh1; }
    QVariant pickedValue() const;

    bool Picked = false;

public slots:
    void FormShow() override;
    void BitBtn1Click();
    void BitBtn2Click();

private:
    DBGridEh *DBGridEh1;
    QPushButton *BitBtn1;
    QPushButton *BitBtn2;
    QString m_field;
};
