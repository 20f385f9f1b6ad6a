// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QVariant>
#include <vector>

// The tools' own options, in a file of their own beside the session file: named properties
// of named objects, kept as "ObjectName/Property" (e.g. "SendLine_A/History"), so a tool
// plugs in by naming what it keeps. The session file never holds them.
class OptionsStore : public QObject
{
    Q_OBJECT

public:
    // `root` and its descendants hold the named objects.
    OptionsStore(QObject *root, const QString &sessionFile, QObject *parent = nullptr);

    QString fileName() const { return m_fileName; }

    // Keeps `property` of the object named `objectName`, and restores it from the file now.
    void add(const QString &objectName, const char *property);

public slots:
    void save();

private:
    QObject *find(const QString &objectName) const;
    void restore(const QString &objectName, const QByteArray &property);

    QObject *m_root;
    QString m_fileName;
    struct Kept
    {
        QString objectName;
        QByteArray property;
        QVariant initial; // the tool's default, before the file was read
    };
    std::vector<Kept> m_kept;
    // A file that is there but could not be read is never written over.
    bool m_keepFile = false;
};

// "<folder>/<name>-options.ini" for a session file "<folder>/<name>.ini".
QString optionsFileBeside(const QString &sessionFile);

// The store of a main window, or null.
OptionsStore *optionsOf(const QObject *window);
