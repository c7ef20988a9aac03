// The admin subcommand: arguments, the store for the address, one action, its record.
#include "gateway/AdminCommand.h"

#include "gateway/DatabaseAddress.h"
#include "gateway/GatewayOptions.h"
#include "gateway/NameRules.h"
#include "gateway/PostgresModeration.h"
#include "gateway/SqliteModeration.h"
#include "protocol/GatewayNames.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <pwd.h>
#include <unistd.h>

namespace nubo::gateway {

namespace {

// Turns the words after the admin subcommand into one action on a ModerationStore and an exit
// status. Options and argument counts are checked and names normalised before a store is opened,
// so a mistyped command returns 2 without touching the database. The two reading actions print to
// standard output; the four changing ones share one path, handing the store a ModerationNote along
// with the change and then repeating that note on standard error. In the argument vector that is
// passed around, element 0 is the action itself.
const char* const usageText =
    "usage: nubo-gateway admin [--db sqlite:PATH|postgresql://...] ACTION\n"
    "  list normal|endless [N]      the public list, N rows (default 100)\n"
    "  show NAME                    the account, whether banned, its best scores and ranks\n"
    "  remove normal|endless NAME   delete one best score\n"
    "  ban NAME                     the name leaves every list; its writes and logins are refused\n"
    "  unban NAME                   undo a ban (its scores come back)\n"
    "  rename OLD NEW               the account and its scores take the new name\n";

// Given only to the PostgreSQL open; the SQLite open takes no timeout.
constexpr int databaseTimeoutSeconds = 5;

int badArguments(const std::string& why) {
    std::fprintf(stderr, "nubo-gateway admin: %s\n%s", why.c_str(), usageText);
    return 2;
}

// "normal"/"endless" or the list's own id; "" for anything else.
std::string listId(const std::string& s) {
    // Both spellings end as the id the store uses, so an empty result can stand for a bad argument
    // in the callers.
    if (s == "normal" || s == names::gameNormal) return std::string(names::gameNormal);
    if (s == "endless" || s == names::gameEndless) return std::string(names::gameEndless);
    return {};
}

// UTC, to match the literal Z in the format: 1700000000 becomes 2023-11-14T22:13:20Z.
std::string isoTime(std::int64_t t) {
    std::time_t tt = static_cast<std::time_t>(t);
    std::tm tm{};
    gmtime_r(&tt, &tm);
    char out[32];
    std::strftime(out, sizeof out, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return out;
}

std::unique_ptr<ModerationStore> openStore(const std::string& db, std::string& error) {
    // The prefix is 7 characters long, so sqlite:/srv/a.db opens /srv/a.db. Whatever else arrives
    // here is taken as PostgreSQL, which relies on run having checked the scheme first.
    if (db.starts_with("sqlite:")) return SqliteModeration::open(db.substr(7), error);
    return PostgresModeration::open(db, databaseTimeoutSeconds, error);
}

int databaseFailed(const ModerationStore& store) {
    std::fprintf(stderr, "nubo-gateway admin: the database failed: %s\n", store.error().c_str());
    return 1;
}

int listCommand(ModerationStore& store, const std::vector<std::string>& a) {
    // A missing list name and an unknown one both end as the empty id, so one test below covers
    // the two.
    std::string game = a.size() >= 2 ? listId(a[1]) : "";
    if (game.empty() || a.size() > 3) return badArguments("list wants normal or endless, then a count");
    // Text with no number gives 0 and an overflowing number gives the limit of long; the range
    // check refuses both.
    long count = a.size() == 3 ? std::strtol(a[2].c_str(), nullptr, 10) : 100;
    if (count < 1 || count > 100000) return badArguments("the count is 1 to 100000");
    std::vector<ScoreRow> rows;
    if (!store.list(game, static_cast<std::size_t>(count), rows)) return databaseFailed(store);
    // The first column is the row's position in the answer, so it depends on the store returning
    // rows best first.
    for (std::size_t i = 0; i < rows.size(); ++i)
        std::printf("%zu\t%lld\t%s\n", i + 1, static_cast<long long>(rows[i].score), rows[i].name.c_str());
    return 0;
}

int showCommand(ModerationStore& store, const std::vector<std::string>& a) {
    if (a.size() != 2) return badArguments("show wants a name");
    AccountView v;
    if (!store.show(a[1], v)) return databaseFailed(store);
    std::printf("name: %s\n", a[1].c_str());
    if (v.exists)
        std::printf("account: %s, made %s\n", v.named ? "named (has a password)" : "random",
                    isoTime(v.createdAt).c_str());
    else
        std::printf("account: none\n");
    std::printf("banned: %s\n", v.banned ? "yes" : "no");
    for (const auto& b : v.bests)
        std::printf("%s: %lld (rank %lld%s)\n", b.gameId.c_str(), static_cast<long long>(b.score),
                    static_cast<long long>(b.rank), v.banned ? ", not shown while banned" : "");
    // A name can be banned without having an account, and that still counts as found. Status 1
    // means the name is neither.
    return v.exists || v.banned ? 0 : 1;
}

}  // namespace

std::string AdminCommand::unixUser() {
    uid_t uid = ::getuid();
    // The number is the fallback for a uid without a passwd entry, so the record always names
    // someone.
    std::string user = std::to_string(uid);
    if (passwd* pw = ::getpwuid(uid); pw && pw->pw_name) user = pw->pw_name;
    const char* sudoUser = std::getenv("SUDO_USER");
    // The variable is heeded only for uid 0, since an ordinary user can put anything in their own
    // environment. The result then reads like "root (sudo by NAME)".
    if (uid == 0 && sudoUser && *sudoUser) user += std::string(" (sudo by ") + sudoUser + ")";
    return user;
}

int AdminCommand::run(const std::vector<std::string>& args) {
    std::string db;
    std::vector<std::string> a;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--help" || args[i] == "-h") {
            std::fputs(usageText, stdout);
            return 0;
        }
        // A --db with nothing after it doesn't match here: before the action it is refused as an
        // unknown option, after it it becomes an argument. Words starting with -- are taken as
        // arguments once the action is known, so "ban --x" bans the name --x.
        if (args[i] == "--db" && i + 1 < args.size())
            db = args[++i];
        else if (args[i].starts_with("--db="))
            db = args[i].substr(5);
        else if (args[i].starts_with("--") && a.empty())
            return badArguments("unknown option '" + args[i] + "'");
        else
            a.push_back(args[i]);
    }
    // An empty value, as in "--db=", also falls back to the default.
    if (db.empty()) db = GatewayOptions::defaultDatabase();
    bool sqlite = db.starts_with("sqlite:") && db.size() > 7;
    if (!sqlite && !db.starts_with("postgresql://") && !db.starts_with("postgres://"))
        return badArguments("--db wants sqlite:PATH or postgresql://...");
    if (a.empty()) return badArguments("no action");
    // A reference into the vector: nothing may be added to or removed from a after this. The name
    // loop below writes only to later elements.
    const std::string& action = a[0];
    bool reads = action == "list" || action == "show";
    bool changes = action == "remove" || action == "ban" || action == "unban" || action == "rename";
    if (!reads && !changes) return badArguments("unknown action '" + action + "'");
    // Counts include the action, hence 3 for "rename OLD NEW" and one less in the message. list
    // and show check their own counts.
    std::size_t wanted = action == "remove" || action == "rename" ? 3 : 2;
    if (changes && a.size() != wanted) return badArguments(action + " wants " + std::to_string(wanted - 1) + " argument(s)");
    std::string game;
    // The count check above guarantees a[1] exists here. For the other changes game stays empty
    // and is not used.
    if (action == "remove" && (game = listId(a[1])).empty()) return badArguments("remove wants normal or endless first");

    // Names as the gateway keeps them (NFC), so a name typed in another form still finds its account.
    for (std::size_t i = action == "remove" || action == "list" ? 2 : 1; i < a.size() && action != "list"; ++i) {
        // For remove the names start at index 2, because index 1 is the list; otherwise at 1. list
        // holds no names and skips the loop.
        std::string kept;
        if (!NameRules::normalise(a[i], kept)) return badArguments("'" + a[i] + "' is not a name the gateway takes");
        a[i] = kept;
    }
    std::string error;
    auto store = openStore(db, error);
    if (!store) {
        // The address is printed in redacted form because a PostgreSQL one can carry a password.
        std::fprintf(stderr, "nubo-gateway admin: %s: %s\n", DatabaseAddress::redacted(db).c_str(), error.c_str());
        return 1;
    }
    if (action == "list") return listCommand(*store, a);
    if (action == "show") return showCommand(*store, a);

    ModerationNote note;
    note.at = static_cast<std::int64_t>(std::time(nullptr));
    note.user = unixUser();
    note.action = action;
    // Names go in as normalised above, so the record shows the name that was acted on, for example
    // "rename OLD NEW".
    for (std::size_t i = 1; i < a.size(); ++i) note.action += " " + a[i];
    ModerationStore::Change change = ModerationStore::Change::nothing;
    // Two results come back: the return value says whether the database worked, change says what
    // happened. Keep them apart, since a change that found nothing to do is not a database
    // failure.
    bool ok = action == "remove" ? store->removeScore(game, a[2], note, change)
              : action == "ban"  ? store->ban(a[1], note, change)
              : action == "unban" ? store->unban(a[1], note, change)
                                  : store->rename(a[1], a[2], note, change);
    if (!ok) return databaseFailed(*store);
    const char* outcome = change == ModerationStore::Change::done      ? "done"
                          : change == ModerationStore::Change::refused ? "refused: the new name is taken or banned"
                          : action == "remove"                         ? "nothing to do: no such score"
                          : action == "ban"                            ? "nothing to do: already banned"
                          : action == "unban"                          ? "nothing to do: not banned"
                                                                       : "nothing to do: no such account";
    std::fprintf(stderr, "%s nubo-gateway admin: %s by %s: %s\n", isoTime(note.at).c_str(), note.action.c_str(),
                 note.user.c_str(), outcome);
    // Refused and nothing to do both give 1, so a script can tell from the status whether anything
    // changed.
    return change == ModerationStore::Change::done ? 0 : 1;
}

}  // namespace nubo::gateway
