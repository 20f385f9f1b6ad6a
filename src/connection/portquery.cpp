// SPDX-License-Identifier: GPL-3.0-or-later
#include "connection/portquery.h"

#include "platform/widgets/combobox.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace {

// Collects serial port names and carries them as comma text between the query and the selector
// lists. QuerySerialPorts takes the names from the replaceable source if one is set, otherwise
// from the system, and joins them with toCommaText; fillPortList splits them again with
// fromCommaText. The two text functions must agree on quoting, or a name would come back changed
// or split. The source lives in a function-local static, created on first use and shared by all
// callers.
PortNameSource &portNameSource()
{
    static PortNameSource source;
    return source;
}

bool needsQuotes(const QString &name)
{
    for (QChar c : name) {
        if (c.unicode() <= 32 || c == u'"' || c == u',')
            return true;
    }
    return false;
}

bool isSeparatorSpace(QChar c)
{
    return c.unicode() >= 1 && c.unicode() <= 32;
}

} // namespace

void setPortNameSource(PortNameSource source)
{
    portNameSource() = std::move(source);
}

void resetPortNameSource()
{
    portNameSource() = nullptr;
}

QString QuerySerialPorts()
{
    const PortNameSource &source = portNameSource();
    // An empty std::function tests false, which is how resetPortNameSource brings back the
    // system's list.
    return toCommaText(source ? source() : systemPortNames());
}

QStringList sysfsPortNames(const QString &ttyClassDir)
{
    // A tty with a driver behind it is a port; a serial-core port of type 0 has no UART.
    QStringList names;
    QDirIterator it(ttyClassDir, QDir::Dirs | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        const QString entry = it.next();
        if (!QFileInfo::exists(entry + QStringLiteral("/device/driver")))
            continue;
        QFile type(entry + QStringLiteral("/type"));
        // An entry whose type file is missing or can't be opened is kept; only a readable "0"
        // drops it.
        if (type.open(QIODevice::ReadOnly) && type.readAll().trimmed() == "0")
            continue;
        names.append(QStringLiteral("/dev/") + it.fileName());
    }
    return names;
}

QStringList serialLinkNames(const QString &linkDir)
{
    QStringList names;
    QDirIterator it(linkDir, QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        const QFileInfo link(it.next());
        // exists() follows the link with a stat: a dangling one is a device gone.
        if (link.isSymLink() && link.exists())
            names.append(link.filePath());
    }
    return names;
}

#ifndef Q_OS_WIN
QStringList systemPortNames()
{
    return sysfsPortNames(QStringLiteral("/sys/class/tty")) +
           serialLinkNames(QStringLiteral("/dev/serial/by-id"));
}
#endif

// The names COM1 and a"b give COM1,"a""b". An empty name among several needs no quotes, as the
// commas mark its place: "a" and "" give a, with the comma at the end.
QString toCommaText(const QStringList &names)
{
    // A single empty name must still read back as one name.
    if (names.size() == 1 && names.first().isEmpty())
        return QStringLiteral("\"\"");
    QString text;
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (i > 0)
            text += u',';
        const QString &name = names.at(i);
        if (needsQuotes(name)) {
            QString quoted = name;
            quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
            text += u'"' + quoted + u'"';
        } else {
            text += name;
        }
    }
    return text;
}

// Blanks separate names just as commas do, so a b and a,b both give two names. Text that is empty
// or all blanks gives an empty list, while a pair of quotes gives one empty name.
QStringList fromCommaText(const QString &text)
{
    QStringList names;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && isSeparatorSpace(text.at(i)))
        ++i;
    if (i >= n)
        return names;
    while (true) {
        QString name;
        if (text.at(i) == u'"') {
            ++i;
            while (i < n) {
                if (text.at(i) == u'"') {
                    // A doubled quote stands for one quote within the name; a single one closes
                    // it. If the closing quote is missing, the name runs to the end of the text.
                    if (i + 1 < n && text.at(i + 1) == u'"') {
                        name += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                name += text.at(i++);
            }
        } else {
            // Unquoted names end at a comma or a blank.
            while (i < n && text.at(i) != u',' && !isSeparatorSpace(text.at(i)))
                name += text.at(i++);
        }
        names.append(name);
        while (i < n && isSeparatorSpace(text.at(i)))
            ++i;
        if (i >= n)
            break;
        if (text.at(i) == u',') {
            ++i;
            while (i < n && isSeparatorSpace(text.at(i)))
                ++i;
            // A comma at the end is followed by one more, empty name: a, gives "a" and "".
            if (i >= n) {
                names.append(QString());
                break;
            }
        }
    }
    return names;
}

void fillPortList(TComboBox *list, const QString &commaText)
{
    list->setItems(fromCommaText(commaText));
}
