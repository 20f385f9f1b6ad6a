// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "session/inifile.h"

#include <QDateTime>
#include <QObject>
#include <QString>

class TForm;

// Keeps the owner window's listed properties (its `SessionProperties`) in the session
// file between runs. It restores once more by itself when the window's creation is over,
// and saves when the window closes, or just before it is destroyed if it never closed.
class TIniPropStorage : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString IniFileName READ IniFileName WRITE setIniFileName)
    Q_PROPERTY(QString IniSection READ IniSection WRITE setIniSection)
    Q_PROPERTY(bool Active READ Active WRITE setActive)

public:
    explicit TIniPropStorage(TForm *owner);

    // Empty: the session file beside the program (see sessionfile.h).
    QString IniFileName() const { return m_iniFileName; }
    void setIniFileName(const QString &name) { m_iniFileName = name; }
    // Empty: "TApplication." and the owner's name.
    QString IniSection() const { return m_iniSection; }
    void setIniSection(const QString &name) { m_iniSection = name; }
    bool Active() const { return m_active; }
    void setActive(bool on) { m_active = on; }

    // The file used where IniFileName is empty, replacing the file beside the program
    // for the whole process (tests point it into a folder of their own); empty undoes it.
    static void setSessionFileOverride(const QString &path);

    QString fileName() const;
    QString rootSection() const;
    // The same restore from a file already read.
    void restoreFrom(const IniFile &ini);

public slots:
    void Restore();
    void Save();

private:
    void saveOnClose();
    void saveOnDestroy();
    // The file as last read or written; read again only when it changed on disk since,
    // so a large file is parsed once per run and the save does not read what it replaces.
    IniFile::LoadResult loadedFile(const QString &path);

    // What the file on disk looked like when m_ini was last in step with it.
    struct FileStamp
    {
        bool exists = false;
        qint64 size = 0;
        QDateTime modified;
        static FileStamp of(const QString &path);
        friend bool operator==(const FileStamp &, const FileStamp &) = default;
    };

    TForm *m_owner;
    QString m_iniFileName;
    QString m_iniSection;
    bool m_active = true;
    bool m_closeSaved = false;
    // A file that was there but could not be read is never written over: its content
    // was not seen, so saving would lose it.
    bool m_keepUnreadFile = false;
    IniFile m_ini;
    QString m_iniPath;
    FileStamp m_iniStamp;
    IniFile::LoadResult m_iniResult = IniFile::LoadResult::Missing;
};
