// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/serial/linetest.h"

#include <QSerialPort>
#include <QString>

// The two ends of a line test and their line settings. The names are device names as the
// serial component takes them ("COMn" follows its rule).
struct LineTestSettings
{
    QString from;
    QString to;
    qint32 baudRate = 115200;
    QSerialPort::DataBits dataBits = QSerialPort::Data8;
    QSerialPort::Parity parity = QSerialPort::NoParity;
    QSerialPort::StopBits stopBits = QSerialPort::OneStop;
    QSerialPort::FlowControl flowControl = QSerialPort::NoFlowControl;

    LineFormat lineFormat() const;
};

// A line test's link over one QSerialPort (a loopback: both names lead to one device) or two.
class SerialPortLineTestLink final : public LineTestLink
{
    Q_OBJECT

public:
    explicit SerialPortLineTestLink(QObject *parent = nullptr);
    ~SerialPortLineTestLink() override;

    // Opens and sets up both ends and drops what was waiting in them; false with
    // errorString() saying which device failed and why.
    bool open(const LineTestSettings &settings);
    void close();
    QString errorString() const { return m_error; }
    // The paths opened.
    QString fromPath() const { return m_fromPath; }
    QString toPath() const { return m_toPath; }
    bool isLoopback() const { return m_in == &m_out; }

    qint64 send(const QByteArray &data) override;
    qint64 pendingOutput() const override;
    std::optional<LineErrorCounts> lineErrors() const override;

private:
    bool openPort(QSerialPort &port, const QString &path, const LineTestSettings &settings);
    void watch(QSerialPort &port);

    QSerialPort m_out{this};
    QSerialPort m_extraIn{this};
    QSerialPort *m_in = &m_extraIn;
    QString m_fromPath;
    QString m_toPath;
    QString m_error;
    bool m_failed = false;
};
