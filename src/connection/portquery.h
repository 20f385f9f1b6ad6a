// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class TComboBox;

// The serial port names the system reports, in its order, unsorted, as comma text.
QString QuerySerialPorts();

// Where the names come from; tests replace it before the windows are created.
using PortNameSource = std::function<QStringList()>;
void setPortNameSource(PortNameSource source);
void resetPortNameSource();
// The system's own list: sysfs on Linux, the registry on Windows. Opens no device.
QStringList systemPortNames();
// The Linux reading of a tty class folder such as /sys/class/tty.
QStringList sysfsPortNames(const QString &ttyClassDir);
// The links udev keeps in a folder such as /dev/serial/by-id whose device is there, as paths
// in that folder; read from the links alone.
QStringList serialLinkNames(const QString &linkDir);

// Names joined by ","; a name holding a code 0..32, a '"' or a ',' is quoted with
// inner quotes doubled.
QString toCommaText(const QStringList &names);
QStringList fromCommaText(const QString &text);

// Replaces the items; no selection and no change event afterwards.
void fillPortList(TComboBox *list, const QString &commaText);
