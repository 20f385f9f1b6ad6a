// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/colordialog.h"

#include <QColorDialog>

namespace {

// Runs a modal colour chooser whose colour boxes are kept as "ColorX=hex" strings. Execute parses
// the entries into Qt's shared boxes, opens the dialog on the stored colour and, once it is
// accepted, writes the colour and the boxes back into the same list. The helpers tie box index to
// entry name, 0 to ColorA and 15 to ColorP, so entries from ColorQ on stay in the list untouched.
constexpr int kBoxes = 16;

QString entryName(int index)
{
    return QStringLiteral("Color") + QChar(u'A' + index);
}

// The value of entry "ColorX=..." or -1 when there is none.
qint64 entryValue(const QStringList &entries, int index)
{
    // The "=" belongs to the prefix, so a longer name that starts the same way does not match.
    const QString prefix = entryName(index) + QLatin1Char('=');
    for (const QString &e : entries) {
        if (e.startsWith(prefix, Qt::CaseInsensitive)) {
            bool ok = false;
            // "ColorB=000080" gives 128. Text that is not hex or exceeds 32 bits counts as no
            // entry, and later duplicates are not tried. The 64-bit result keeps -1 apart from
            // every 32-bit value.
            const uint v = e.mid(prefix.size()).trimmed().toUInt(&ok, 16);
            return ok ? qint64(v) : -1;
        }
    }
    return -1;
}

} // namespace

TColorDialog::TColorDialog(QObject *parent)
    : QObject(parent)
{}

QStringList TColorDialog::defaultCustomColors()
{
    return {QStringLiteral("ColorA=000000"), QStringLiteral("ColorB=000080"),
            QStringLiteral("ColorC=008000"), QStringLiteral("ColorD=008080"),
            QStringLiteral("ColorE=800000"), QStringLiteral("ColorF=800080"),
            QStringLiteral("ColorG=808000"), QStringLiteral("ColorH=808080"),
            QStringLiteral("ColorI=C0C0C0"), QStringLiteral("ColorJ=0000FF"),
            QStringLiteral("ColorK=00FF00"), QStringLiteral("ColorL=00FFFF"),
            QStringLiteral("ColorM=FF0000"), QStringLiteral("ColorN=FF00FF"),
            QStringLiteral("ColorO=FFFF00"), QStringLiteral("ColorP=FFFFFF"),
            QStringLiteral("ColorQ=C0DCC0"), QStringLiteral("ColorR=F0CAA6"),
            QStringLiteral("ColorS=F0FBFF"), QStringLiteral("ColorT=A4A0A0")};
}

bool TColorDialog::Execute(QWidget *parent)
{
    // The boxes are process-wide in Qt: set ours before every run.
    const QPalette none;
    for (int i = 0; i < kBoxes; ++i) {
        const qint64 v = entryValue(m_customColors, i);
        QColorDialog::setCustomColor(i, v < 0 ? QColor(Qt::white)
                                              : toQColor(TColor(v), none, Qt::white));
    }
    QColorDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("ColorDialog1"));
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    dialog.setCurrentColor(toQColor(m_color, dialog.palette(), Qt::black));
    // Cancelling leaves before either member is written. Boxes edited meanwhile stay in Qt until
    // the next run reloads them.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    m_color = fromQColor(dialog.selectedColor());
    for (int i = 0; i < kBoxes; ++i) {
        // The number is not padded: 0x80 is written as "80", which entryValue reads the same as
        // "000080".
        const QString entry =
            entryName(i) + QLatin1Char('=') +
            QString::number(quint32(fromQColor(QColorDialog::customColor(i))), 16).toUpper();
        bool replaced = false;
        for (QString &e : m_customColors) {
            // The first match is replaced in place, the same one entryValue reads, so the list
            // keeps its order.
            if (e.startsWith(entryName(i) + QLatin1Char('='), Qt::CaseInsensitive)) {
                e = entry;
                replaced = true;
                break;
            }
        }
        if (!replaced)
            m_customColors.append(entry);
    }
    return true;
}
