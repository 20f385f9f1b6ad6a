// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/inifile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <algorithm>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

constexpr QByteArrayView kBom("\xEF\xBB\xBF");
constexpr QByteArrayView kLineEnd("\r\n");

// Control characters count as blanks too. Without the cast, bytes from 0x80 up would be negative
// where char is signed, and UTF-8 letters would be stripped.
bool isBlank(char c)
{
    return static_cast<unsigned char>(c) <= 32;
}

bool isLineBreak(QChar c)
{
    return c == u'\r' || c == u'\n';
}

bool isAscii(QByteArrayView text)
{
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// QString::fromUtf8 drops a leading byte order mark, which inside a line is text.
QString decodeUtf8(QByteArrayView utf8)
{
    if (!utf8.startsWith(kBom))
        return QString::fromUtf8(utf8);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(utf8);
}

char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// Views part of the parsed text without copying it; the text is never modified while
// views exist.
QByteArray view(const char *begin, const char *end)
{
    return QByteArray::fromRawData(begin, end - begin);
}

// Moves both ends inwards; a line of blanks only ends with begin == end.
void strip(const char *&begin, const char *&end)
{
    while (begin < end && isBlank(*begin))
        ++begin;
    while (end > begin && isBlank(end[-1]))
        --end;
}

// FNV-1a over the UTF-16 units of the case-folded name, which for ASCII are its bytes in
// lower case.
quint32 nameHash(QByteArrayView utf8)
{
    constexpr quint32 basis = 2166136261u;
    constexpr quint32 prime = 16777619u;
    quint32 h = basis;
    // Names that sameName calls equal must hash alike on both paths. The Kelvin sign (U+212A)
    // folds to "k", so it takes the slow path yet gets the hash of an ASCII "k".
    if (isAscii(utf8)) {
        for (char c : utf8)
            h = (h ^ quint32(asciiLower(c))) * prime;
    } else {
        for (QChar c : decodeUtf8(utf8).toCaseFolded())
            h = (h ^ c.unicode()) * prime;
    }
    // FNV's low bits alone spread poorly over a power-of-two table.
    h ^= h >> 16;
    h *= 0x85ebca6bu;
    h ^= h >> 13;
    h *= 0xc2b2ae35u;
    return h ^ (h >> 16);
}

bool sameName(QByteArrayView a, QByteArrayView b)
{
    if (a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
            return asciiLower(x) == asciiLower(y);
        }))
        return true;
    // Two ASCII names that differ above are settled without allocating. Otherwise folding decides,
    // since equal names may differ in their UTF-8 length.
    if (isAscii(a) && isAscii(b))
        return false;
    return decodeUtf8(a).toCaseFolded() == decodeUtf8(b).toCaseFolded();
}

bool startsWithName(QByteArrayView text, QByteArrayView prefix)
{
    // The size test must come before first(), which may not reach past the end of text.
    if (isAscii(text) && isAscii(prefix))
        return text.size() >= prefix.size() && sameName(text.first(prefix.size()), prefix);
    return decodeUtf8(text).toCaseFolded().startsWith(decodeUtf8(prefix).toCaseFolded());
}

bool hasLineBreak(QStringView text)
{
    return std::any_of(text.begin(), text.end(), isLineBreak);
}

// A key must come back from its own line as the same key, and that line must not read as
// a comment or a header.
bool isWritableKey(QStringView key)
{
    if (key.isEmpty() || key.contains(u'=') || hasLineBreak(key))
        return false;
    if (key.front() == u';' || key.front() == u'[')
        return false;
    // Only the ends matter, because parsing strips there: "a b" survives, while " a" would come
    // back as "a". The emptiness test above makes front() and back() valid.
    return key.front().unicode() > 32 && key.back().unicode() > 32;
}

} // namespace

// Linear probing: starts at the hash's slot and walks on until a match or a free slot. The walk
// ends because findOrInsert keeps at least half the slots free.
template<class Matches> qsizetype IniFile::NameTable::find(quint32 hash, Matches matches) const
{
    // A table without slots has no mask, as size() - 1 would wrap around.
    if (m_slots.empty())
        return -1;
    const size_t mask = m_slots.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot &slot = m_slots[i];
        if (slot.position == 0)
            return -1;
        // The full hashes are compared first, so matches looks at a name only when they agree.
        if (slot.hash == hash && matches(qsizetype(slot.position) - 1))
            return qsizetype(slot.position) - 1;
    }
}

template<class Matches>
qsizetype IniFile::NameTable::findOrInsert(quint32 hash, qsizetype position, Matches matches)
{
    // Keeps the table at most half full: with 16 slots the eighth insert fits (16 > 16 is false)
    // and the ninth doubles it to 32. This also gives an empty table its first slots.
    if ((m_used + 1) * 2 > m_slots.size())
        grow();
    const size_t mask = m_slots.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        Slot &slot = m_slots[i];
        if (slot.position == 0) {
            slot = Slot{hash, quint32(position + 1)};
            ++m_used;
            return -1;
        }
        if (slot.hash == hash && matches(qsizetype(slot.position) - 1))
            return qsizetype(slot.position) - 1;
    }
}

// The size starts at 16 and doubles, staying a power of two as the masks require. Slots are placed
// by their stored hashes; no names are compared, since the entries are already distinct.
void IniFile::NameTable::grow()
{
    std::vector<Slot> table(std::max<size_t>(16, m_slots.size() * 2));
    const size_t mask = table.size() - 1;
    for (const Slot &slot : m_slots) {
        if (slot.position == 0)
            continue;
        size_t i = slot.hash & mask;
        while (table[i].position != 0)
            i = (i + 1) & mask;
        table[i] = slot;
    }
    m_slots = std::move(table);
}

IniFile::IniFile()
{
    // Creates the headerless block, so m_sections has an element 0 from the start.
    clear();
}

IniFile::LoadResult IniFile::load(const QString &path)
{
    // Emptied first, so that each early return below leaves no earlier content behind.
    clear();
    // A file in a folder that cannot be searched also reads as missing; saving there fails.
    const QFileInfo info(path);
    if (!info.exists())
        return LoadResult::Missing;
    // Reading a device or a pipe could block forever.
    if (!info.isFile() || info.size() > MaxSize)
        return LoadResult::Unreadable;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return LoadResult::Unreadable;
    QByteArray text = file.readAll();
    // The size is tested again because the file may have grown since info was read.
    if (file.error() != QFileDevice::NoError || text.size() > MaxSize)
        return LoadResult::Unreadable;
    parseOwned(std::move(text));
    return LoadResult::Loaded;
}

bool IniFile::parse(QByteArrayView bytes)
{
    if (bytes.size() > MaxSize) {
        clear();
        return false;
    }
    parseOwned(bytes.toByteArray());
    return true;
}

void IniFile::clear()
{
    // Block 0 is never put in the section table, so no name reaches it; even "[]" makes a section
    // of its own. The sections go before m_text, because their parsed texts view it.
    m_sections.assign(1, Section{});
    m_sections.front().hasHeader = false;
    m_sectionTable = NameTable{};
    m_erasedCount = 0;
    m_text.clear();
    m_bom = false;
}

// The text may not exceed MaxSize, as both callers ensure; entries keep their offsets in 32 bits.
// It is moved into m_text before anything is parsed, so the views point at memory this object
// holds.
void IniFile::parseOwned(QByteArray text)
{
    clear();
    m_text = std::move(text);

    const char *pos = m_text.constData();
    const char *const stop = pos + m_text.size();
    // Blanks before a mark are stripped like any others, which would put the mark first
    // in a rewrite; so it is taken as the file's mark there too.
    const char *first = std::find_if_not(pos, stop, isBlank);
    if (QByteArrayView(first, stop).startsWith(kBom)) {
        m_bom = true;
        pos = first + kBom.size();
    }
    qsizetype current = 0;
    while (pos < stop) {
        // CR and LF each end a line. A CR LF pair therefore leaves an empty line between them,
        // which is skipped below like any blank line.
        const char *lineEnd =
            std::find_if(pos, stop, [](char c) { return c == '\r' || c == '\n'; });
        const char *begin = pos;
        const char *end = lineEnd;
        pos = lineEnd + (lineEnd < stop ? 1 : 0);
        strip(begin, end);
        if (begin == end)
            continue;
        // Blanks inside the brackets belong to the name, so "[ a ]" is not "[a]". A line such as
        // "[a] x" is no header and is kept as an unrecognised line.
        if (*begin == '[' && end[-1] == ']' && end - begin >= 2) {
            current = sectionFor(view(begin + 1, end - 1));
            continue;
        }
        // A comment is given no "=", so ";a=1" never becomes a key.
        const char *eq = *begin == ';' ? end : std::find(begin, end, '=');
        const char *keyEnd = eq;
        while (keyEnd > begin && isBlank(keyEnd[-1]))
            --keyEnd;
        // "a = b" gives keyLength 1 and valueOffset 4. "=b" has nothing before its "=" and is kept
        // as an unrecognised line; "a=" is a key with an empty value.
        if (eq != end && keyEnd != begin) {
            const char *valueBegin = eq + 1;
            while (valueBegin < end && isBlank(*valueBegin))
                ++valueBegin;
            addEntry(m_sections[size_t(current)],
                     Entry{view(begin, end), qint32(keyEnd - begin), qint32(valueBegin - begin)});
        } else {
            // Comments and lines that are no key are kept as they read, stripped.
            addEntry(m_sections[size_t(current)], Entry{view(begin, end)});
        }
    }
}

// A repeated header continues the section it first created, so that every key of it can
// be found by name.
qsizetype IniFile::sectionFor(QByteArray name)
{
    const quint32 hash = nameHash(name);
    const auto index = qsizetype(m_sections.size());
    // On a miss this records index before the section exists, so the emplace_back below must
    // follow to make it valid. Erased sections keep their slots in the table but never match, so a
    // name can be created anew.
    const qsizetype found = m_sectionTable.findOrInsert(hash, index, [&](qsizetype i) {
        const Section &s = m_sections[size_t(i)];
        return !s.erased && sameName(s.name, name);
    });
    if (found >= 0)
        return found;
    // This may move all sections in memory, so callers hold on to an index and not a reference.
    Section &section = m_sections.emplace_back();
    section.name = std::move(name);
    section.hash = hash;
    return index;
}

// The position recorded is the one push_back is about to fill, so the table comes first. For a
// repeated key the table keeps the earlier position, but the later line is still appended and
// written back.
void IniFile::addEntry(Section &section, Entry entry)
{
    if (entry.isKey()) {
        const QByteArrayView key = entry.key();
        section.keys.findOrInsert(
            nameHash(key), qsizetype(section.entries.size()),
            [&](qsizetype i) { return sameName(section.entries[size_t(i)].key(), key); });
    }
    section.entries.push_back(std::move(entry));
}

qsizetype IniFile::findSection(QByteArrayView name, quint32 hash) const
{
    return m_sectionTable.find(hash, [&](qsizetype i) {
        const Section &s = m_sections[size_t(i)];
        return !s.erased && sameName(s.name, name);
    });
}

const IniFile::Section *IniFile::findSection(QStringView name) const
{
    const QByteArray utf8 = name.toUtf8();
    const qsizetype i = findSection(utf8, nameHash(utf8));
    return i < 0 ? nullptr : &m_sections[size_t(i)];
}

// Gives the first entry with this key, since addEntry never records a later duplicate.
qsizetype IniFile::findKey(const Section &section, QByteArrayView key, quint32 hash) const
{
    return section.keys.find(
        hash, [&](qsizetype i) { return sameName(section.entries[size_t(i)].key(), key); });
}

bool IniFile::hasSection(QStringView section) const
{
    return findSection(section) != nullptr;
}

bool IniFile::hasKey(QStringView section, QStringView key) const
{
    const Section *s = findSection(section);
    const QByteArray utf8 = key.toUtf8();
    return s && findKey(*s, utf8, nameHash(utf8)) >= 0;
}

QString IniFile::value(QStringView section, QStringView key, const QString &defaultValue) const
{
    const Section *s = findSection(section);
    if (!s)
        return defaultValue;
    const QByteArray utf8 = key.toUtf8();
    const qsizetype i = findKey(*s, utf8, nameHash(utf8));
    if (i < 0)
        return defaultValue;
    QByteArrayView text = s->entries[size_t(i)].value();
    // Only one pair is removed: ""a"" gives "a" with its inner quotes. A lone quote or an
    // unmatched pair stays as it is.
    if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'') &&
        text.back() == text.front())
        text = text.sliced(1, text.size() - 2);
    return decodeUtf8(text);
}

QStringList IniFile::sectionNames() const
{
    QStringList names;
    // Leaves out the headerless block and the erased sections.
    names.reserve(qsizetype(m_sections.size()) - 1 - m_erasedCount);
    for (size_t i = 1; i < m_sections.size(); ++i) {
        if (!m_sections[i].erased)
            names.append(decodeUtf8(m_sections[i].name));
    }
    return names;
}

QStringList IniFile::keyNames(QStringView section) const
{
    QStringList names;
    const Section *s = findSection(section);
    if (!s)
        return names;
    for (size_t i = 0; i < s->entries.size(); ++i) {
        const Entry &entry = s->entries[i];
        // Lists an entry only if looking up its key leads back to it: of "a=1" and "A=2" only "a"
        // is listed.
        if (entry.isKey() && findKey(*s, entry.key(), nameHash(entry.key())) == qsizetype(i))
            names.append(decodeUtf8(entry.key()));
    }
    return names;
}

// A line break inside a name or value would split its line and let the text after it
// read as keys or headers of its own, so such a write is refused rather than mangled.
bool IniFile::setValue(QStringView section, QStringView key, QStringView value)
{
    if (hasLineBreak(section) || !isWritableKey(key) || hasLineBreak(value))
        return false;
    const QByteArray keyUtf8 = key.toUtf8();
    QByteArray line = keyUtf8 + '=' + value.toUtf8();
    // Also keeps the two lengths below within their 32 bits.
    if (line.size() > MaxSize)
        return false;
    Entry entry{std::move(line), qint32(keyUtf8.size()), qint32(keyUtf8.size() + 1)};

    const QByteArray sectionUtf8 = section.toUtf8();
    qsizetype index = findSection(sectionUtf8, nameHash(sectionUtf8));
    // Reached only after every refusal above, so a refused write never leaves an empty section
    // behind.
    if (index < 0)
        index = sectionFor(sectionUtf8);
    // Taken after sectionFor, which may have moved the sections.
    Section &s = m_sections[size_t(index)];
    const qsizetype existing = findKey(s, keyUtf8, nameHash(keyUtf8));
    if (existing < 0) {
        addEntry(s, std::move(entry));
        return true;
    }
    // In place, in the spelling the file has.
    Entry &old = s.entries[size_t(existing)];
    // Joins the old key and the new "=value": setting "port" to "2" over "Port = 1" gives
    // "Port=2". keyLength stays 4 and valueOffset becomes 5. The key is copied first because it
    // views the text being replaced.
    QByteArray text = old.key().toByteArray();
    text += QByteArrayView(entry.text).sliced(entry.keyLength);
    old.text = std::move(text);
    old.valueOffset = old.keyLength + 1;
    return true;
}

void IniFile::eraseSection(QStringView section)
{
    removeSections(section, false);
}

void IniFile::eraseSectionTree(QStringView section)
{
    removeSections(section, true);
}

void IniFile::removeSections(QStringView name, bool withChildren)
{
    // Frees the section's content but leaves its place, so the positions in the table stay right.
    auto erase = [this](Section &s) {
        s = Section{};
        s.erased = true;
        ++m_erasedCount;
    };
    const QByteArray utf8 = name.toUtf8();
    if (const qsizetype i = findSection(utf8, nameHash(utf8)); i >= 0)
        erase(m_sections[size_t(i)]);
    if (withChildren) {
        // The dot keeps mere namesakes out: erasing "Window" takes "Window.Main" but not
        // "Windows". Children go even when the section itself does not exist.
        const QByteArray prefix = utf8 + '.';
        for (size_t i = 1; i < m_sections.size(); ++i) {
            if (!m_sections[i].erased && startsWithName(m_sections[i].name, prefix))
                erase(m_sections[i]);
        }
    }
    // The headerless block counts in the size: of 5 sections, 2 erased ones stay (4 > 5 is false)
    // and a third triggers the rebuild.
    if (m_erasedCount * 2 > qsizetype(m_sections.size()))
        rebuildSectionTable();
}

void IniFile::rebuildSectionTable()
{
    // Keeps the order, and block 0 stays first because it is never erased. The later positions
    // shift, so the old table is useless from here on.
    std::erase_if(m_sections, [](const Section &s) { return s.erased; });
    m_erasedCount = 0;
    m_sectionTable = NameTable{};
    // The remaining names are known to differ, so nothing needs comparing and each goes to a free
    // slot under its stored hash.
    for (size_t i = 1; i < m_sections.size(); ++i)
        m_sectionTable.findOrInsert(m_sections[i].hash, qsizetype(i),
                                    [](qsizetype) { return false; });
}

QByteArray IniFile::serialize() const
{
    // Reserves enough for the whole output up front: the 4 covers a header's brackets and its line
    // end, the further line end the empty line before a section.
    qsizetype size = m_bom ? kBom.size() : 0;
    for (const Section &s : m_sections) {
        size += s.name.size() + 4 + kLineEnd.size();
        for (const Entry &e : s.entries)
            size += e.text.size() + 1 + kLineEnd.size();
    }
    QByteArray out;
    out.reserve(size);
    if (m_bom)
        out += kBom;
    bool first = true;
    for (const Section &s : m_sections) {
        // A headerless block without lines is skipped before first is cleared, so the output does
        // not open with an empty line. A named section is written even when it has no entries.
        if (s.erased || (!s.hasHeader && s.entries.empty()))
            continue;
        if (!first)
            out += kLineEnd;
        first = false;
        if (s.hasHeader) {
            out += '[';
            out += s.name;
            out += ']';
            out += kLineEnd;
        }
        for (const Entry &e : s.entries) {
            if (e.isKey()) {
                out += e.key();
                out += '=';
                out += e.value();
            } else {
                out += e.text;
            }
            out += kLineEnd;
        }
    }
    return out;
}

bool IniFile::save(const QString &path) const
{
    // QSaveFile writes beside the file and renames over it, syncing first.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = serialize();
    // Qt 6.4's commit() renames even when flushing its buffer fails (a full disk), so the
    // buffer is flushed here, where a failure can still be seen.
    bool written = file.write(bytes) == bytes.size() && file.flush();
#ifdef Q_OS_UNIX
    // Comes after the flush, because fsync only covers bytes already handed to the system.
    written = written && ::fsync(file.handle()) == 0;
#endif
    // Drops the temporary file; the file at path has not been touched yet.
    if (!written) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
