#pragma once
// The texts Qt's own dialogs may show in each language of the program, read from the catalogs the program
// installs (app/QtTranslations.h): in English the source text of every message, in Simplified and
// Traditional Chinese its translation (or its source where the catalog has none). Each text is given as
// `core` makes it (the walk's form of a caption).
#include <QByteArray>
#include <QFile>
#include <QLibraryInfo>
#include <QSet>
#include <QString>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "app/QtTranslations.h"

namespace qortest::app {

namespace qtcatalog {

struct TMessage {
    QString Source;
    QString Translation;
};

inline uint32_t read32(const QByteArray& bytes, qsizetype at) {
    if (at + 4 > bytes.size()) return 0;
    const auto* b = reinterpret_cast<const uint8_t*>(bytes.constData() + at);
    return static_cast<uint32_t>(b[0]) << 24 | static_cast<uint32_t>(b[1]) << 16 |
           static_cast<uint32_t>(b[2]) << 8 | b[3];
}

// The messages of a catalog (.qm): its sections, tag byte and big-endian length each, and in the messages'
// section the tagged fields of every message up to its end tag.
inline std::vector<TMessage> readCatalog(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.readAll();
    constexpr qsizetype kMagicSize = 16;
    constexpr uint8_t kMessagesSection = 0x69;
    enum : uint8_t { kEnd = 1, kTranslation = 3, kObsolete1 = 5, kSourceText = 6, kObsolete2 = 9 };
    std::vector<TMessage> messages;
    for (qsizetype at = kMagicSize; at + 5 <= bytes.size();) {
        const auto section = static_cast<uint8_t>(bytes[at]);
        const qsizetype length = read32(bytes, at + 1);
        const qsizetype begin = at + 5;
        const qsizetype end = std::min(begin + length, bytes.size());
        at = end;
        if (section != kMessagesSection) continue;
        TMessage message;
        for (qsizetype m = begin; m < end;) {
            const auto tag = static_cast<uint8_t>(bytes[m++]);
            if (tag == kEnd) {
                messages.push_back(message);
                message = {};
                continue;
            }
            if (tag == kObsolete1 || tag == kObsolete2) {
                m += 4;
                continue;
            }
            const uint32_t size = read32(bytes, m);
            m += 4;
            if (size == 0xFFFFFFFFu) continue;
            const QByteArray field = bytes.mid(m, size);
            m += size;
            if (tag == kSourceText) message.Source = QString::fromUtf8(field);
            if (tag == kTranslation && message.Translation.isEmpty()) {
                QString text(field.size() / 2, Qt::Uninitialized);
                for (qsizetype i = 0; i < text.size(); ++i)
                    text[i] = QChar(static_cast<char16_t>(static_cast<uint8_t>(field[2 * i]) << 8 |
                                                          static_cast<uint8_t>(field[2 * i + 1])));
                message.Translation = text;
            }
        }
    }
    return messages;
}

}  // namespace qtcatalog

inline std::array<QSet<QString>, 3> QtCatalogTexts(const std::function<QString(const QString&)>& core) {
    std::array<QSet<QString>, 3> texts;
    std::array<QSet<QString>, 3> translated;  // the sources a catalog translates
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (int16_t language : {1, 2})
        for (const qtcatalog::TMessage& message :
             qtcatalog::readCatalog(folder + "/" + qor::QtTranslationName(language) + ".qm")) {
            if (message.Source.isEmpty()) continue;
            texts[0].insert(core(message.Source));
            if (message.Translation.isEmpty()) continue;
            texts[language].insert(core(message.Translation));
            translated[language].insert(core(message.Source));
        }
    // What a catalog does not translate, Qt shows as it is.
    for (int16_t language : {1, 2})
        for (const QString& source : texts[0])
            if (!translated[language].contains(source)) texts[language].insert(source);
    return texts;
}

}  // namespace qortest::app
