// Makes a demo catalogue: a few issue databases with Turkish program names in a folder.
// Usage: dergigez_demo FOLDER   (existing issue files there are left alone)
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "catalogue/records.h"

namespace {

// The file name is narrow text that main() reads as UTF-8; the record texts are UTF-16 and go to
// the database as they stand.
struct DemoIssue {
    const char* file;
    std::vector<catalogue::Record> records;
};

const std::vector<DemoIssue>& demoIssues() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for the whole loop in main().
    static const std::vector<DemoIssue> issues = {
        {"118.mdb",
         {{u"WinZip 8.0", u"Dosyaları sıkıştırır ve açar; ZIP arşivleriyle çalışır."},
          {u"Müzik Çalar 2.1", u"MP3 ve WAV dosyalarını çalar, çalma listesi tutar."},
          {u"Türkçe Yazım Denetçisi", u"Metinlerinizdeki yazım yanlışlarını bulur."},
          {u"Oyun: Uzay Savaşçısı",
           u"Gezegenler arasında geçen bir atari oyunu (deneme sürümü)."}}},
        {"119.mdb",
         {{u"Çizim Stüdyosu", u"Katmanlı çizim ve resim düzenleme programı."},
          {u"Ağ İzleyici", u"Ağ bağlantılarınızı ve hızınızı izler."},
          {u"Şifre Kasası", u"Parolalarınızı şifreli bir kasada saklar."},
          {u"Satranç Ustası", u"Dokuz zorluk düzeyi olan satranç oyunu."},
          {u"Oyun: Kale Savunması", u"Kalenizi dalga dalga gelen düşmanlara karşı koruyun."}}},
        {"120.MDB",
         {{u"Ekran Yakalayıcı", u"Ekranın tamamını ya da bir bölümünü resim olarak kaydeder."},
          {u"Yedekleme Aracı", u"Belgelerinizi zamanlanmış olarak yedekler."},
          {u"Sözlük İngilizce-Türkçe", u"Yüz bin sözcüklük çift yönlü sözlük."},
          {u"Disk Temizleyici", u"Gereksiz dosyaları bulup siler, diskte yer açar."},
          {u"Klavye Öğretmeni", u"On parmak klavye kullanımını adım adım öğretir."},
          {u"Öğrenci Not Defteri", u"Ders notlarınızı ve ödevlerinizi düzenler."}}},
        {"Özel Sayı.mdb",
         {{u"Fotoğraf Albümü", u"Fotoğraflarınızı albümlere ayırır, slayt gösterisi yapar."},
          {u"Hesap Makinesi", u"Bilimsel ve finansal hesap makinesi."}}},
    };
    return issues;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: dergigez_demo FOLDER\n");
        return 2;
    }
    try {
        const std::filesystem::path folder(argv[1]);
        // Creates missing parent folders too, and accepts a folder that is already there; a real
        // failure throws and ends in the handler below.
        std::filesystem::create_directories(folder);
        for (const DemoIssue& issue : demoIssues()) {
            // One name holds letters outside ASCII, "Özel Sayı.mdb". A path built straight from
            // the narrow string would be read in the system's code page on Windows and could give
            // another name.
            const std::filesystem::path file = folder / std::filesystem::u8path(issue.file);
            // A second run on the same folder therefore adds no duplicate records.
            if (std::filesystem::exists(file)) continue;
            catalogue::createIssueDatabase(file);
            // The file must exist before it is opened here. The object lives for one pass of the
            // loop, so each database is released before the next is created.
            catalogue::IssueDatabase db(file);
            for (const catalogue::Record& r : issue.records) db.add(r);
            std::printf("%s: %zu records\n", file.string().c_str(), issue.records.size());
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "dergigez_demo: %s\n", e.what());
        // Exit code 1 means a failure while working, 2 a wrong call. Issues finished before the
        // failure stay in the folder.
        return 1;
    }
    return 0;
}
