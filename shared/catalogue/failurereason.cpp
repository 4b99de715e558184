/*
 * Turns errors and journal notices into the Turkish sentences shown to users. failureFacts takes
 * an exception apart into code, system error and detail, and failureReason picks one sentence from
 * such facts, preferring the operating system's reason to the code's general one.
 * journalNoticeText describes what became of one issue's journal, and journalNoticesMessage joins
 * several such texts into a message of limited length with complete details. The functions keep no
 * state, so they can be called in any order.
 */
#include "catalogue/failurereason.h"

#include <cerrno>

#include "catalogue/journalnotice.h"
#include "text/path.h"

namespace catalogue {

// The sentence for an errno value, or an empty string for 0 and values without one. failureReason
// takes the empty result as the sign to go on to the error code.
std::string systemReason(int systemError) {
    switch (systemError) {
        case EACCES:
        case EPERM:
            return "Bu dosyaya ya da klasörüne erişim izniniz yok.";
        case ENOENT:
        case ENOTDIR:
            return "Dosya ya da klasörü bulunamadı.";
        case EROFS:
            return "Dosya salt okunur bir ortamda (örneğin bir CD'de); değiştirilemez.";
        case ENOSPC:
#ifdef EDQUOT
        // Not every platform defines EDQUOT, hence the guard; a used-up quota reads to the user
        // like a full disk.
        case EDQUOT:
#endif
            return "Diskte yer kalmadı.";
        case EBUSY:
#if defined(ETXTBSY) && ETXTBSY != EBUSY
        // Where ETXTBSY is missing or has the same number as EBUSY, a second label would not
        // compile.
        case ETXTBSY:
#endif
            return "Dosya başka bir program tarafından kullanılıyor.";
        case ENAMETOOLONG:
            return "Dosyanın adı ya da yolu çok uzun.";
        case EIO:
            return "Disk okunurken ya da yazılırken bir donanım hatası oluştu.";
        default:
            return {};
    }
}

// The order of the tests decides the wording: folder sentences first, then the system's reason,
// then the error code. `about` names a field or table and is used by only four of the codes; the
// rest ignore it.
std::string failureReason(std::optional<ErrorCode> code, int systemError, FailureSubject subject,
                          const std::string& about) {
    // Ends in a blank so that the noun can follow directly: "fiyat" gives "'fiyat' alanı boş
    // bırakılamaz", and an empty name gives the general "Bir alan boş bırakılamaz".
    const std::string quoted = about.empty() ? std::string() : "'" + about + "' ";
    if (subject == FailureSubject::Folder) {
        if (systemError == EROFS)
            return "Klasör salt okunur bir ortamda (örneğin bir CD'de); içinde dosya yaratılamaz, "
                   "silinemez.";
        if (systemError == EACCES || systemError == EPERM) return "Bu klasöre yazma izniniz yok.";
        // Only when the system gave no reason with a sentence of its own. A full disk reported as
        // ReadOnly falls through and is told as a full disk. Other folder errors also go on to the
        // sentences below.
        if (code == ErrorCode::ReadOnly && systemReason(systemError).empty())
            return "Klasör ya da bulunduğu ortam salt okunur.";
    }
    // The system's reason is the more exact one: an IOError with ENOSPC says that the disk is
    // full, not that reading or writing failed. It also means that the wording by subject under
    // NotFound and Locked is reached only when errno has no sentence.
    if (std::string reason = systemReason(systemError); !reason.empty()) return reason;
    // Without a code the error came from outside the record model, and the switch below would have
    // nothing to read.
    if (!code) return "Dosya sistemi işlemi reddetti.";
    switch (*code) {
        case ErrorCode::NotFound:
            // With a record or a file to delete, the thing was there before, so its absence is put
            // down to another program; in other cases the file or its table may never have been
            // there.
            if (subject == FailureSubject::Record)
                return "Kayıt artık yok; başka bir program silmiş olabilir.";
            if (subject == FailureSubject::DeleteFile)
                return "Dosya artık yok; başka bir program silmiş olabilir.";
            return "Dosya bulunamadı ya da içinde program kayıtlarının tablosu (tbldata) ya da "
                   "alanları yok.";
        case ErrorCode::Corrupt:
            return "Dosya bozuk ya da bir Jet 4 veritabanı değil.";
        case ErrorCode::Unsupported:
            return "Dosya bu programın açamadığı bir türde: Jet 3 (Access 97), Access 2007 ya da "
                   "parola korumalı.";
        case ErrorCode::InvalidArgument:
            return "Veritabanı bu değeri kabul etmedi.";
        case ErrorCode::ReadOnly:
            return "Dosya ya da bulunduğu ortam salt okunur.";
        case ErrorCode::Locked:
            if (subject == FailureSubject::DeleteFile)
                return "Dosya başka bir pencerede ya da programda açık; önce kapatın.";
            return "Dosya başka bir program tarafından kullanılıyor; biraz sonra yeniden deneyin.";
        case ErrorCode::IOError:
            return "Dosya okunurken ya da yazılırken bir hata oluştu.";
        case ErrorCode::NoCurrentRecord:
            return "Üzerinde çalışılacak bir kayıt gösterilmiyor.";
        case ErrorCode::Conflict:
            return "Kayıt, gösterildikten sonra başka bir program tarafından değiştirilmiş ya da "
                   "silinmiş. "
                   "Kaydı listeden yeniden seçip tekrar deneyin.";
        case ErrorCode::Replaced:
            return "Dergi veritabanı, açıldıktan sonra silinmiş ya da yerine başka bir dosya "
                   "konmuş; "
                   "hiçbir şey kaydedilmedi. Pencereyi kapatıp dosyayı yeniden açın.";
        case ErrorCode::IndexNotKept:
            return "Bu dergi veritabanının program tablosundaki bir dizini (indeks) bu sürüm tam "
                   "olarak güncel "
                   "tutamıyor (başka bir dilin sıralama düzeni ya da anahtarını kuramadığı bir "
                   "sütun türü); hiçbir şey "
                   "kaydedilmedi. Kayıtlar okunur ve aranır.";
        case ErrorCode::DuplicateKey:
            return "Bu değer dosyada zaten var: tablonun tekrarsız dizini (birincil anahtar ya da "
                   "tekrarsız "
                   "alan) aynı değeri ikinci kez kabul etmiyor; hiçbir şey kaydedilmedi.";
        case ErrorCode::ValueRequired:
            return (about.empty() ? std::string("Bir alan") : quoted + "alanı") +
                   " boş bırakılamaz: tablo bu alanda bir değer istiyor (zorunlu alan, birincil "
                   "anahtar ya da zorunlu dizin); hiçbir şey kaydedilmedi.";
        case ErrorCode::Referenced:
            return (about.empty() ? std::string("Başka bir tablodaki") : quoted + "tablosundaki") +
                   " kayıtlar bu kayda bağlı (bilgi tutarlılığı zorunlu bir ilişki): kayıt "
                   "silinemez, anahtarı da değiştirilemez; hiçbir şey kaydedilmedi.";
        case ErrorCode::NoParentRecord:
            return (about.empty() ? std::string("Bağlı olunan tabloda") : quoted + "tablosunda") +
                   " bu değere sahip bir kayıt yok (bilgi tutarlılığı zorunlu bir ilişki); "
                   "hiçbir şey kaydedilmedi.";
        case ErrorCode::RuleNotKept:
            return (about.empty() ? std::string("Tablonun bir kuralını")
                                  : quoted + "için tanımlı bir kuralı") +
                   " (varsayılan değer ya da ilişki) bu sürüm tam olarak uygulayamıyor; hiçbir "
                   "şey kaydedilmedi. Kayıtlar okunur ve aranır.";
        case ErrorCode::Unfinished:
            return "Dosyada yarıda kalmış bir değişiklik var ve onu geri alacak günlük dosyası "
                   "(dosyanın adı ve \"-journal\") yok, bozuk ya da başka bir dosyaya ait; "
                   "dosya yalnızca okunmak üzere açıldı, hiçbir şey kaydedilmedi. Günlük dosyası "
                   "taşındıysa yerine koyun; yoksa dosyanın bir yedeğini alıp olduğu gibi kabul "
                   "edin (dergi accept DOSYA).";
        case ErrorCode::JournalBlocked:
            return "Dosyanın günlüğünün (dosyanın adı ve \"-journal\") yerinde aynı adlı bir "
                   "klasör ya da başka bir şey duruyor; o kaldırılmadıkça bu dosyaya kimse bir "
                   "şey kaydedemez.";
        case ErrorCode::FileFull:
            return "Dosya, Jet veritabanlarının 2 GB sınırına ulaştı; hiçbir şey kaydedilmedi. "
                   "Yeni kayıtlar için yeni bir dergi veritabanı açın.";
    }
    // Reached only by a value outside the cases above. The switch has no default, so a compiler
    // that warns of unhandled enumerators can point out a new code that lacks a sentence.
    return "Beklenmeyen bir hata oluştu.";
}

// Call it with the exception by reference, as caught: the cast looks at the dynamic type, and a
// copy sliced to std::exception would lose the code. Any other type,
// std::filesystem::filesystem_error included, gives no code and the system error 0, with only its
// what() text kept.
FailureFacts failureFacts(const std::exception& error) {
    if (const auto* e = dynamic_cast<const Error*>(&error))
        return {e->code(), e->systemError(), e->detail(), e->subject()};
    return {std::nullopt, 0, error.what(), {}};
}

std::string journalNoticeText(const JournalNotice& notice) {
    // Only the file name is shown, without its folder, which is why the sentences say "in the same
    // folder" where a kept journal is named.
    auto named = [](const std::filesystem::path& p) {
        return "'" + text::pathText(p.filename()) + "'";
    };
    const std::string issue = named(notice.file);
    const std::string accept = "dergi accept " + text::pathText(notice.file.filename());
    // Shared by the cases in which a half-finished change leaves the issue open for reading only
    // until someone accepts it. It carries the command to type, so the text must stay in step with
    // the command's real name.
    const std::string decide =
        "Dergi, yetkili biri karar verene kadar yalnızca okunmak üzere "
        "açılır: kayıtlar okunur ve aranır, hiçbir şey kaydedilmez "
        "(yetkililer için: " +
        accept + ").";
    switch (notice.kind) {
        case JournalNotice::Kind::SetAside: {
            std::string why;
            // The cause only fills in the middle of the sentence. None is worded like NotJournal,
            // so that `why` is not left empty when no cause was recorded.
            switch (notice.cause) {
                case JournalNotice::Cause::Damaged:
                    why =
                        "günlük dosyası bozuk (bir baytı bile değişmiş), geri alma için "
                        "kullanılamaz";
                    break;
                case JournalNotice::Cause::OtherFile:
                    why = "günlük dosyası bu dergi için değil, başka bir dosya için yazılmış";
                    break;
                case JournalNotice::Cause::NotJournal:
                case JournalNotice::Cause::None:
                    why =
                        "günlüğün adında bu programın bir günlüğü değil, başka bir dosya ya "
                        "da bağlantı duruyor";
                    break;
            }
            const std::string kept = "Günlük silinmedi, uygulanmadı; " + named(notice.keptAs) +
                                     " adıyla aynı klasörde saklanıyor.";
            // readOnly parts two outcomes of the same setting aside. With it the database itself
            // holds a half-finished change and somebody has to decide; without it the issue opens
            // as it stands and the notice only informs.
            if (notice.readOnly)
                return issue + " dergisinde yarıda kalmış bir değişiklik var, ama " + why + ". " +
                       kept + " " + decide + " Hiçbir kayıt sessizce kaybolmadı.";
            return issue + " dergisinin yanındaki günlük kenara kondu: " + why + ". " + kept +
                   " Dergi olduğu gibi açılır; hiçbir kayıt sessizce kaybolmadı.";
        }
        case JournalNotice::Kind::Unfinished:
            // A filled keptAs means that the journal was set aside on an earlier occasion, so the
            // text names where it is kept. Otherwise the journal is simply gone, and the text
            // below names the file that would have to be put back.
            if (!notice.keptAs.empty())
                return issue +
                       " dergisinde yarıda kalmış bir değişiklik var; onu geri alacak günlük daha "
                       "önce bozuk ya da başka bir dosyaya ait bulunduğu için kenara kondu ve " +
                       named(notice.keptAs) + " adıyla aynı klasörde saklanıyor. " + decide +
                       " Hiçbir kayıt sessizce kaybolmadı.";
            return issue +
                   " dergisinde yarıda kalmış bir değişiklik var ve onu geri alacak "
                   "günlük dosyası (" +
                   named(notice.journal) + ") yok: taşınmış ya da silinmiş olabilir. " + decide +
                   " Günlük bulunursa yerine konabilir; hiçbir şey sessizce değiştirilmedi.";
        // The accept command is not offered here: what helps is removing or renaming whatever
        // stands at the journal's name.
        case JournalNotice::Kind::Blocked:
            return issue + " dergisinin günlüğünün yerinde (" + named(notice.journal) +
                   ") aynı adlı bir klasör ya da başka bir şey duruyor; o kaldırılmadıkça ya da "
                   "adı değiştirilmedikçe bu dergiye kimse bir şey kaydedemez. Dergi yalnızca "
                   "okunmak üzere açılır; hiçbir şey değiştirilmedi.";
    }
    return issue + " dergisinin günlüğü için beklenmeyen bir durum oluştu.";
}

// Two texts are built in one pass: `text` takes the first kJournalNoticesShown notices, parted by
// blank lines, and `details` takes every notice's detail, one to a line. No notices give two empty
// texts.
JournalNoticeMessage journalNoticesMessage(const std::vector<JournalNotice>& notices) {
    JournalNoticeMessage m;
    for (std::size_t i = 0; i < notices.size(); ++i) {
        if (i < kJournalNoticesShown)
            m.text += (m.text.empty() ? "" : "\n\n") + journalNoticeText(notices[i]);
        m.details += (m.details.empty() ? "" : "\n") + notices[i].detail;
    }
    // The test also keeps the unsigned subtraction from wrapping. Were the limit 3, five notices
    // would show three texts and say that 2 more issues are in the same state.
    if (notices.size() > kJournalNoticesShown)
        m.text += "\n\nAynı durumda " + std::to_string(notices.size() - kJournalNoticesShown) +
                  " dergi daha var (hepsi ayrıntılarda).";
    return m;
}

}  // namespace catalogue
