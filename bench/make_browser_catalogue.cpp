// Makes the browser's benchmark catalogue: OUTDIR/1.mdb ... OUTDIR/N.mdb, each an issue
// database made as the editor makes one (catalogue::createIssueDatabase) holding exactly ROWS
// records added through the engine's writing side in one change per file.
//
// A record's name is a Turkish program name and a bracketed five-digit number, "Müzik Çalar
// Pro [40213]"; the numbers are spread over 00000-99999 so that typing "[1234" keeps the
// handful of entries numbered 12340-12349, while a letter such as "a" keeps nearly all.
//
// Usage: make_browser_catalogue OUTDIR [COUNT=1000] [ROWS=150]
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "catalogue/records.h"
#include "sample_catalogue.h"

namespace {

using bench::Lcg;
using bench::pick;

const std::vector<std::u16string> kHeads = {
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
    u"Oyun: Kale Savunması",
};
const std::vector<std::u16string> kTails = {u" 3.1",           u" 2000", u" Pro", u" Lite",
                                            u" 1.0 Beta",      u" Plus", u" XP",  u" 5.2",
                                            u" Deneme Sürümü", u""};
const std::vector<std::u16string> kPhrases = {
    u"Kullanımı kolay, hızlı ve ücretsiz bir araç.",
    u"Dergimizin okurlarına özel tam sürüm.",
    u"Windows 98, ME, 2000 ve XP üzerinde çalışır.",
    u"Türkçe arayüz ve ayrıntılı yardım dosyası içerir.",
    u"Kurulum için CD'deki SETUP.EXE dosyasını çalıştırın.",
    u"Otuz gün süreyle denenebilir; sonra kayıt gerekir.",
    u"Çocuklar için eğlenceli ve öğretici.",
    u"Sürükle-bırak desteği ve çoklu dil seçeneği vardır.",
};

std::u16string fiveDigits(std::uint32_t n) {
    std::u16string s(5, u'0');
    for (int i = 4; i >= 0; --i, n /= 10) s[std::size_t(i)] = char16_t(u'0' + n % 10);
    return s;
}

catalogue::Record record(Lcg& rng, std::uint32_t serial) {
    catalogue::Record r;
    // 7919 is prime to 100000: consecutive serials land far apart.
    r.progad =
        pick(rng, kHeads) + pick(rng, kTails) + u" [" + fiveDigits(serial * 7919u % 100000u) + u"]";
    const std::uint32_t phrases = 1 + rng.next(3);
    for (std::uint32_t i = 0; i < phrases; ++i) {
        if (!r.aciklama.empty()) r.aciklama += u' ';
        r.aciklama += pick(rng, kPhrases);
    }
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTDIR [COUNT=1000] [ROWS=150]\n", argv[0]);
        return 2;
    }
    const int count = argc > 2 ? std::atoi(argv[2]) : 1000;
    const int rows = argc > 3 ? std::atoi(argv[3]) : 150;
    if (count < 1 || rows < 0) {
        std::fprintf(stderr, "COUNT must be at least 1 and ROWS at least 0\n");
        return 2;
    }
    try {
        const std::filesystem::path outDir = argv[1];
        std::filesystem::create_directories(outDir);
        std::uint32_t serial = 0;
        for (int n = 1; n <= count; ++n) {
            const std::filesystem::path file = outDir / (std::to_string(n) + ".mdb");
            std::filesystem::remove(file);
            catalogue::createIssueDatabase(file);
            Lcg rng{std::uint32_t(n)};
            std::vector<std::vector<jet::Value>> values;
            for (int r = 0; r < rows; ++r) {
                catalogue::Record rec = record(rng, serial++);
                values.push_back({bench::textValue(rec.progad), bench::textValue(rec.aciklama)});
            }
            bench::appendRows(file, catalogue::kTable, values);
        }
        std::printf("made %d issue databases of %d records in %s\n", count, rows,
                    outDir.string().c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_browser_catalogue: %s\n", e.what());
        return 1;
    }
    return 0;
}
