// Makes a catalogue of issue databases for the benchmarks: OUTDIR/1.mdb ... OUTDIR/N.mdb,
// each with table tbldata (progad, aciklama: text of up to 255 characters) holding about
// 30 rows of Turkish program names and descriptions, some of the full 255 characters.
//
// Every file is created by the engine (an empty database with the table, its text columns
// compressed as Access makes them), then its rows are added by the engine's writer in one
// change. The rows differ from file to file.
//
// Usage: make_catalogue OUTDIR [COUNT=1000] [ROWS=30]
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "jet/adox.h"
#include "jet/error.h"
#include "jet/format.h"
#include "sample_catalogue.h"

namespace {

using namespace jet;
using namespace jet::format;
using bench::Lcg;
using bench::textValue;

// A count of days whose fraction is the time of day, .5 being noon. It is fixed, so the date given
// to each file does not depend on when the program runs.
constexpr double kCreationDate = 45292.5;  // 2024-01-01 12:00
// A column's length is given in bytes, two for each UTF-16 unit: 255 characters make 510.
constexpr std::uint16_t kTextBytes = 2 * kMaxTextChars;

const std::vector<std::u16string> kNameHeads = {
    u"Kâğıt Şablonu",
    u"Ağ İzleyici",
    u"Dosya Yöneticisi",
    u"Şifre Kasası",
    u"Görüntü Düzenleyici",
    u"Müzik Çalar",
    u"Sözlük",
    u"Ekran Yakalayıcı",
    u"Yedekleme Aracı",
    u"Oyun: Uzay Savaşçısı",
    u"Türkçe Yazım Denetçisi",
    u"Çizim Stüdyosu",
    u"Disk Temizleyici",
    u"Öğrenci Not Defteri",
    u"Hesap Makinesi",
    u"İnternet Hız Ölçer",
    u"Takvim ve Ajanda",
    u"Virüs Tarayıcı",
    u"Fotoğraf Albümü",
    u"Sıkıştırma Aracı",
    u"Çeviri Yardımcısı",
    u"Klavye Öğretmeni",
    u"Satranç Ustası",
    u"Ses Kaydedici",
};
// The empty tail leaves some names as the bare head.
const std::vector<std::u16string> kNameTails = {u" 3.1",           u" 2000", u" Pro", u" Lite",
                                                u" 1.0 Beta",      u" Plus", u" XP",  u" 5.2",
                                                u" Deneme Sürümü", u""};
const std::vector<std::u16string> kPhrases = {
    u"Kullanımı kolay, hızlı ve ücretsiz bir araç.",
    u"Dergimizin okurlarına özel tam sürüm.",
    u"Windows 98, ME, 2000 ve XP üzerinde çalışır.",
    u"Türkçe arayüz ve ayrıntılı yardım dosyası içerir.",
    u"Kurulum için CD'deki SETUP.EXE dosyasını çalıştırın.",
    u"Ağ üzerindeki bilgisayarları izler, bağlantı sorunlarını gösterir.",
    u"Şablonları düzenleyip yazdırabilir, kendi şablonlarınızı kaydedebilirsiniz.",
    u"Otuz gün süreyle denenebilir; sonra kayıt gerekir.",
    u"Çocuklar için eğlenceli ve öğretici.",
    u"Gelişmiş ayarlar menüsünden görünüm değiştirilebilir.",
    u"Sürükle-bırak desteği ve çoklu dil seçeneği vardır.",
    u"İlk açılışta kısa bir tanıtım gösterilir.",
};

// An ordinary name is one head and one tail, 36 characters at the longest, so it needs no cut. A
// full one is padded with further heads past the limit and then cut to exactly kMaxTextChars,
// perhaps in the middle of a word.
std::u16string programName(Lcg& rng, bool full) {
    std::u16string s = kNameHeads[rng.next(std::uint32_t(kNameHeads.size()))];
    s += kNameTails[rng.next(std::uint32_t(kNameTails.size()))];
    if (full) {
        s += u" — ";
        while (s.size() < kMaxTextChars)
            s += kNameHeads[rng.next(std::uint32_t(kNameHeads.size()))] + u", ";
        s.resize(kMaxTextChars);
    }
    return s;
}

std::u16string description(Lcg& rng, bool full) {
    std::u16string s;
    // The 1000 is only a bound that is not reached: the shortest phrase has 36 characters, so
    // seven passes at most fill 255 and the size test ends the loop.
    std::uint32_t count = full ? 1000 : 1 + rng.next(4);
    for (std::uint32_t i = 0; i < count && s.size() < kMaxTextChars; ++i) {
        if (!s.empty()) s += u' ';
        s += kPhrases[rng.next(std::uint32_t(kPhrases.size()))];
    }
    // Ordinary descriptions need the cut too, since four long phrases can pass 255 characters.
    if (s.size() > kMaxTextChars) s.resize(kMaxTextChars);
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTDIR [COUNT=1000] [ROWS=30]\n", argv[0]);
        return 2;
    }
    try {
        const std::filesystem::path outDir = argv[1];
        const int count = argc > 2 ? std::atoi(argv[2]) : 1000;
        const int rowsPerFile = argc > 3 ? std::atoi(argv[3]) : 30;
        // Checked before anything is written. COUNT text that is not a number becomes 0 in atoi
        // and is refused here; ROWS of 0 is accepted and makes empty tables.
        if (count < 1 || rowsPerFile < 0) {
            std::fprintf(stderr, "COUNT must be at least 1 and ROWS at least 0\n");
            return 2;
        }
        std::filesystem::create_directories(outDir);

        ColumnDef progad;
        progad.name = u"progad";
        progad.type = kTypeText;
        progad.length = kTextBytes;
        progad.flags = kColFlagNullable;
        progad.extraFlags = kColExtraCompressed;
        progad.collation = kGeneralSortOrder;
        // The copy is taken once progad is complete, so both columns share every setting but the
        // name; a setting added to progad after this line would not reach aciklama.
        ColumnDef aciklama = progad;
        aciklama.name = u"aciklama";
        const std::vector<adox::TableSpec> tables = {{u"tbldata", {progad, aciklama}}};

        for (int n = 1; n <= count; ++n) {
            // Seeding by file number makes a file's rows independent of COUNT and of the files
            // before it. Within a file, an added or moved draw changes the rows that follow.
            Lcg rng{std::uint32_t(n)};
            std::vector<std::vector<Value>> rows;
            // With ROWS at 30 this gives 27 to 33 rows. For a very small ROWS the sum can fall
            // below zero, and the loop then adds none.
            int rowCount = rowsPerFile == 0 ? 0 : rowsPerFile - 3 + int(rng.next(7));  // about ROWS
            for (int r = 0; r < rowCount; ++r) {
                bool fullName = rng.next(10) == 0;
                bool fullText = rng.next(5) == 0;
                // A braced list is evaluated from left to right, so the name's draws come before
                // the description's.
                std::vector<Value> values = {textValue(programName(rng, fullName)),
                                             textValue(description(rng, fullText))};
                // One row in twenty, on average. The description's draws are already spent, so
                // replacing it does not shift the rows after it.
                if (rng.next(20) == 0)
                    values[1] = Value{kTypeText, true, 0, 0, {}, {}};  // no description
                rows.push_back(std::move(values));
            }
            const std::filesystem::path file = outDir / (std::to_string(n) + ".mdb");
            // A rerun builds each file anew; removing a file that does not exist is no error.
            // Files numbered above COUNT from an earlier run stay in the folder.
            std::filesystem::remove(file);
            adox::createDatabase(file, tables, kCreationDate);
            bench::appendRows(file, u"tbldata", rows);
        }
        std::printf("made %d issue databases in %s\n", count, outDir.c_str());
    } catch (const std::exception& e) {
        // Files completed before the exception are left in place.
        std::fprintf(stderr, "make_catalogue: %s\n", e.what());
        return 1;
    }
    return 0;
}
