// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <vector>

// The session file's INI text: UTF-8, CR LF, sections in first-created order, keys in
// first-written order, comments and unrecognised lines kept where they stood. Lines that
// are never written again come back byte for byte, also when they are not valid UTF-8.
// Section and key names match without regard to letter case; of two keys that differ only
// in case, the first is the one read and replaced.
class IniFile final
{
public:
    enum class LoadResult { Missing, Loaded, Unreadable };

    // Far beyond any session file; bigger ones are refused rather than risking memory.
    static constexpr qsizetype MaxSize = 256 * 1024 * 1024;

    IniFile();

    // Missing and Unreadable (also: larger than MaxSize) both leave the file empty; the
    // caller should not save over an Unreadable file, since its content was never seen.
    LoadResult load(const QString &path);
    // False, and empty, for text larger than MaxSize.
    bool parse(QByteArrayView bytes);
    void clear();

    bool hasSection(QStringView section) const;
    bool hasKey(QStringView section, QStringView key) const;
    // Stripped, less a pair of enclosing quotes; defaultValue where the key is missing.
    QString value(QStringView section, QStringView key, const QString &defaultValue = {}) const;
    QStringList sectionNames() const;
    // The keys that lookups reach, in file order.
    QStringList keyNames(QStringView section) const;

    // The value is written as given. Refused (false, nothing changed): a line break in any
    // part, or a key that is empty, holds "=", begins with ";" or "[" or has blanks at its
    // ends, since its line would not read back as that key.
    bool setValue(QStringView section, QStringView key, QStringView value);
    void eraseSection(QStringView section);
    // The section and every section whose name begins with its name followed by ".".
    void eraseSectionTree(QStringView section);

    bool hasByteOrderMark() const { return m_bom; }

    QByteArray serialize() const;
    // Writes beside the old file and renames over it once on disk; false leaves the old
    // file as it was.
    bool save(const QString &path) const;

private:
    // Positions by case-folded name. The names stay in their entries and sections, so a
    // lookup of an ASCII name allocates nothing, and a line costs no allocation.
    class NameTable
    {
    public:
        // The position whose name `matches`, or -1.
        template<class Matches> qsizetype find(quint32 hash, Matches matches) const;
        // As find; when there is none, position is inserted under hash and -1 returned.
        template<class Matches>
        qsizetype findOrInsert(quint32 hash, qsizetype position, Matches matches);

    private:
        struct Slot
        {
            quint32 hash = 0;
            quint32 position = 0; // plus one; 0 is free
        };
        void grow();

        std::vector<Slot> m_slots;
        size_t m_used = 0;
    };

    // A key line's text runs from its key to the end of its value, blanks around the "="
    // included, and is written back without them; any other kept line (comment,
    // unrecognised) has keyLength -1. Parsed texts view m_text.
    struct Entry
    {
        QByteArray text;
        qint32 keyLength = -1;
        qint32 valueOffset = 0;

        bool isKey() const { return keyLength >= 0; }
        QByteArrayView key() const { return QByteArrayView(text).first(keyLength); }
        QByteArrayView value() const { return QByteArrayView(text).sliced(valueOffset); }
    };
    struct Section
    {
        QByteArray name;
        quint32 hash = 0;
        bool hasHeader = true;
        bool erased = false;
        std::vector<Entry> entries;
        NameTable keys;
    };

    void parseOwned(QByteArray text);
    qsizetype findSection(QByteArrayView name, quint32 hash) const;
    const Section *findSection(QStringView name) const;
    qsizetype findKey(const Section &section, QByteArrayView key, quint32 hash) const;
    qsizetype sectionFor(QByteArray name);
    static void addEntry(Section &section, Entry entry);
    void removeSections(QStringView name, bool withChildren);
    void rebuildSectionTable();

    QByteArray m_text;
    bool m_bom = false;
    // Lines before the first header live in a headerless block at index 0. Erased sections
    // stay behind as tombstones until they outnumber the others.
    std::vector<Section> m_sections;
    NameTable m_sectionTable;
    qsizetype m_erasedCount = 0;
};
