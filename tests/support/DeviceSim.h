#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

struct TIdCardRecord;

// Drives the card-device simulator libraries (tests/platform) for one test:
// a folder of control files named by TSG_DEVICE_SIM_DIR while it lives.
class DeviceSim
{
public:
    DeviceSim();
    ~DeviceSim();
    DeviceSim(const DeviceSim &) = delete;
    DeviceSim &operator=(const DeviceSim &) = delete;

    // Full path of a simulator library of the build: "tsg_idcard_sim",
    // "tsg_idcard_partial_sim", "tsg_card_sim", "tsg_card_partial_sim".
    static QString library(const QString &name);

    QString dir() const { return m_dir.path(); }
    // The result an entry point returns from now on; device "idcard" or "card".
    void setResult(const QString &device, const QString &entryPoint, int result);
    // The calls made so far, one "Name args" line each.
    QStringList calls(const QString &device) const;
    void clearCalls();

    // The record the next successful Syn_ReadMsg hands out.
    void setIdCard(const TIdCardRecord &record);
    void setIdCard(const QString &name, const QString &sex, const QString &born, const QString &address,
                   const QString &idNumber, const QString &photoFile);
    // The bytes on the contactless card (what a read returns, what a write leaves).
    void setCard(const QByteArray &bytes);
    QByteArray card() const;

private:
    QTemporaryDir m_dir;
    QByteArray m_previous;
    bool m_hadPrevious = false;
};
