#include "generator/generator.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "generator/causes.h"
#include "generator/files.h"
#include "generator/html.h"
#include "generator/listing.h"
#include "generator/thumbnail_key.h"
#include "generator/thumbnails.h"
#include "protocol/pages.h"
#include "text/cp932.h"

namespace rukt::generator {
namespace {

using protocol::kPageExtension;
using protocol::NumberedPageName;
using protocol::StarPageName;

// "PREFIX" followed by three or more digits and ".HTM": a page of a numbered series.
bool IsNumberedPage(std::string_view name, std::string_view prefix) {
  if (name.size() < prefix.size() + 3 + kPageExtension.size()) return false;
  if (!name.starts_with(prefix) || !name.ends_with(kPageExtension)) return false;
  std::string_view digits =
      name.substr(prefix.size(), name.size() - prefix.size() - kPageExtension.size());
  return std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

struct Page {
  std::string name;
  std::string html;
};

// The names of the `count` pages a run writes (at least one), the first page first. An
// empty NAME makes an empty prefix: a split index is then 000.HTM, 001.HTM, ...
std::vector<std::string> PageNames(const Options& options, bool numbered, const std::string& prefix,
                                   std::size_t count) {
  if (!numbered) return {StarPageName(options.name)};
  std::vector<std::string> names;
  names.reserve(std::max<std::size_t>(1, count));
  for (std::size_t i = 0; i < std::max<std::size_t>(1, count); ++i) {
    names.push_back(NumberedPageName(prefix, i));
  }
  return names;
}

std::vector<Page> StarPages(const PageContext& context, const std::vector<ListedFile>& files,
                            const std::vector<std::size_t>& starts,
                            const std::vector<std::string>& names) {
  const Options& options = *context.options;
  if (options.rows_per_page == 0) return {{names[0], StarPage(context, files, nullptr)}};
  std::vector<Page> pages;
  pages.reserve(names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    Navigation navigation{names, i};
    std::size_t begin = starts[i];
    std::size_t end = i + 1 < starts.size() ? starts[i + 1] : files.size();
    std::span<const ListedFile> part(files.data() + begin, end - begin);
    pages.push_back({names[i], StarPage(context, part, &navigation)});
  }
  return pages;
}

std::vector<Page> TourPages(const PageContext& context, const std::vector<ListedFile>& files,
                            const std::vector<std::string>& names) {
  if (files.empty()) return {{names[0], TourPage(context, nullptr, Navigation{names, 0})}};
  std::vector<Page> pages;
  pages.reserve(files.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    pages.push_back({names[i], TourPage(context, &files[i], Navigation{names, i})});
  }
  return pages;
}

bool SameVersion(const FileStamp& a, const FileStamp& b) {
  return a.volume == b.volume && a.file_id == b.file_id && a.size == b.size &&
         a.mtime_ns == b.mtime_ns;
}

// A page of ours under `name`: a regular file of its own, never a link, with our mark.
bool IsOwnPageAt(const Folder& folder, const std::string& name) {
  std::string ignored;
  UniqueFd fd = OpenRegularAt(folder, name, &ignored, nullptr, /*follow_links=*/false);
  return fd && IsOwnPageFile(fd.get());
}

void RemoveOwnPage(const Folder& folder, const std::string& name) {
  RemoveOwnFileAt(folder, name, IsOwnPageFile);
}

// A page written under a temporary name, on its way to its own.
struct PendingPage {
  std::string temp;
  const std::string* name = nullptr;
  // What has the name now: nothing, a page of ours, or the file of the user's that the
  // front end asked about.
  enum class Old { kNone, kOurs, kUsers } old = Old::kNone;
  FileStamp old_stamp;  // of our old page, as it was looked at
  std::string aside;    // where our old page waits while the new one takes its name
  bool placed = false;
};

// Moves the old page of `page`'s name to a fresh temporary name.
RenameResult SetAside(const Folder& folder, PendingPage& page, SystemError* error) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string aside = TemporaryName();
    RenameResult result = RenameNoReplaceAt(folder, *page.name, aside, error);
    if (result == RenameResult::kTaken) continue;
    if (result == RenameResult::kDone) page.aside = std::move(aside);
    return result;
  }
  return RenameResult::kFailed;
}

// Whether what was set aside for `page` is the old page that was looked at.
bool IsOldPage(const Folder& folder, const PendingPage& page) {
  auto status = StatAt(folder, page.aside, /*follow_links=*/false);
  return status && status->kind == FileKind::kRegular && SameVersion(status->stamp, page.old_stamp);
}

// An old page that could not take its name again, and where it is instead.
struct LostPage {
  std::string name;
  std::string aside;
};

// Undoes PlacePages: the new pages go, the old ones take their names again. Returns the
// old pages that could not.
std::vector<LostPage> PutBack(const Folder& folder, std::vector<PendingPage>& pages) {
  std::vector<LostPage> lost;
  for (auto page = pages.rbegin(); page != pages.rend(); ++page) {
    if (page->placed) {
      RemoveOwnPage(folder, *page->name);
    } else {
      RemoveOwnPage(folder, page->temp);
    }
    if (page->aside.empty()) continue;
    SystemError ignored;
    if (RenameNoReplaceAt(folder, page->aside, *page->name, &ignored) != RenameResult::kDone) {
      lost.push_back({folder.PathOf(*page->name), folder.PathOf(page->aside)});
    }
  }
  return lost;
}

// Gives every page its own name, in order, never over a file that is not an old page of
// ours or the first page the front end asked about. When one fails, the others are put back
// as they were (`lost` names those that could not) and `error` names the page that failed.
bool PlacePages(const Folder& folder, std::vector<PendingPage>& pages, const RunHooks& hooks,
                SystemError* error, std::vector<LostPage>* lost) {
  for (PendingPage& page : pages) {
    if (hooks.on_page_step) hooks.on_page_step(PageStep::kRename, *page.name);
    bool done = false;
    if (page.old == PendingPage::Old::kUsers) {
      done = ReplaceWithTemporary(folder, page.temp, *page.name, error);
    } else if (page.old == PendingPage::Old::kOurs &&
               SetAside(folder, page, error) != RenameResult::kDone) {
      error->text =
          "cannot move the old page " + folder.PathOf(*page.name) + " aside: " + error->text;
      error->path = folder.PathOf(*page.name);
    } else if (!page.aside.empty() && !IsOldPage(folder, page)) {
      // Another file took the name since it was looked at: it goes back as it was.
      SystemError ignored;
      if (RenameNoReplaceAt(folder, page.aside, *page.name, &ignored) == RenameResult::kDone) {
        page.aside.clear();
      }
      error->path = folder.PathOf(*page.name);
      error->text = "cannot write " + error->path + ": another file took its name";
      error->cause = SystemCause::kExists;
      error->code = 0;
    } else if (RenameNoReplaceAt(folder, page.temp, *page.name, error) != RenameResult::kDone) {
      error->text = "cannot write " + folder.PathOf(*page.name) + ": " + error->text;
    } else {
      done = true;
    }
    if (!done) {
      *lost = PutBack(folder, pages);
      return false;
    }
    page.placed = true;
  }
  for (const PendingPage& page : pages) {
    if (!page.aside.empty()) RemoveOwnPage(folder, page.aside);
  }
  return true;
}

std::string FolderTitle(const std::filesystem::path& folder) {
  std::string name = Utf8Of(folder.filename());
  if (name.empty()) name = Utf8Of(folder.parent_path().filename());
  return name.empty() ? Utf8Of(folder) : name;
}

int RunInFolder(const Options& options, const std::filesystem::path& folder, std::ostream& errors,
                bool show_progress, const RunHooks& hooks) {
  Channel* const channel = hooks.channel;
  auto say = [&](const std::string& english, const std::string& japanese) {
    errors << "ruk.exe: " << english << "\n";
    if (channel) channel->Message(japanese);
  };
  auto cancelled = [&hooks] { return hooks.cancel && hooks.cancel(); };
  const std::string where = Utf8Of(folder);
  const bool star = options.form == LinkForm::kStar;
  const bool split = star && options.rows_per_page > 0;
  const bool numbered = split || !star;
  std::string prefix;
  if (split) {
    auto cp932 = text::FromUTF8(options.name);
    if (!cp932) {
      say("NAME \"" + MessageText(options.name) + "\" cannot be written in CP932",
          "名前「" + options.name + "」はシフトJIS（CP932）で書けない文字を含みます");
      return kExitBadArguments;
    }
    prefix = protocol::SplitPrefix(*cp932);
  } else if (!star) {
    prefix = std::string(protocol::kTourPrefix);
  }
  // The pages of a series differ only in digits, which make no device name of a prefix, so
  // the first page answers for all of them.
  const std::string first_page =
      numbered ? NumberedPageName(prefix, 0) : StarPageName(options.name);
  if (protocol::IsReservedName(first_page)) {
    SystemError reserved{"", first_page, SystemCause::kReservedName, 0};
    say("page name \"" + MessageText(first_page) +
            "\" is a device's name on Windows; no page written",
        JapaneseMessage("ページを書けません", reserved) + "。ページは書きませんでした");
    return kExitBadArguments;
  }

  SystemError error;
  auto target = Folder::Open(folder, &error);
  if (!target) {
    say(MessageText(error.text), JapaneseMessage("フォルダーを開けません", error));
    return kExitNotWritten;
  }
  RunLock lock;
  SystemError lock_error;
  const RunLock::State lock_state = RunLock::Take(*target, &lock, &lock_error);
  switch (lock_state) {
    case RunLock::State::kBusy:
      say("another run is writing pages in " + MessageText(where) + "; nothing written",
          "別の実行がこのフォルダーにページを書いているところです。何も書きませんでした: " + where);
      return kExitBusy;
    case RunLock::State::kNoLocks:
      say(MessageText(lock_error.text) + "; going on without the lock",
          JapaneseMessage("フォルダーをロックできないまま続けます", lock_error));
      break;
    case RunLock::State::kHeld: {
      // No other run writes here now, so what temporary files there are were left by a
      // run that was killed; the target folder's own go once it is listed.
      SystemError ignored;
      if (auto thumbs = target->OpenChild(std::string(kThumbnailFolder), false, &ignored)) {
        RemoveTemporaryFiles(*thumbs, IsOwnThumbnail);
      }
      break;
    }
  }

  // The first page is replaced whatever it holds: the front end asked about it. The other
  // names of the series are ours only where they carry our mark.
  ListingRules rules;
  rules.type_code = star ? options.type_code : "";
  rules.is_page_name = [&](std::string_view name) { return name == first_page; };
  if (numbered) {
    rules.is_series_name = [&](std::string_view name) { return IsNumberedPage(name, prefix); };
  }
  // Sizes and times only where the pages show them, or the thumbnails take the image's time.
  rules.stamp_others = options.date != DateForm::kNone || (options.image_info && !star);
  rules.stamp_images = rules.stamp_others || options.image_info || !star || options.thumb_size > 0;
  // An index lists folders, other files and images in groups, each in name order.
  if (star) rules.group = [&](const Entry& entry) { return IndexGroup(options, entry); };
  // What the first page is as the run begins: what the front end asked about.
  const std::optional<FileStatus> first_seen = StatAt(*target, first_page, /*follow_links=*/false);
  std::vector<Entry> entries;
  SeriesFound series;
  if (!ListFolder(*target, rules, &entries, &error, &series)) {
    say(MessageText(error.text), JapaneseMessage("フォルダーを読めません", error));
    return kExitNotWritten;
  }
  if (lock_state == RunLock::State::kHeld) {
    for (const std::string& name : series.temporary) {
      RemoveOwnFileAt(*target, name, IsOwnPageFile);
    }
  }

  // The page split follows the index's groups.
  std::vector<ListedFile> files(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) files[i].entry = std::move(entries[i]);
  std::vector<std::size_t> starts;
  if (star) starts = IndexPageStarts(options, files);
  const std::vector<std::string> names =
      PageNames(options, numbered, prefix, star ? starts.size() : files.size());
  const std::unordered_set<std::string_view> planned(names.begin(), names.end());
  auto refuse = [&](std::vector<std::string> in_the_way) {
    std::sort(in_the_way.begin(), in_the_way.end(), NaturalLess);
    std::string first = target->PathOf(in_the_way.front());
    std::string more = std::to_string(in_the_way.size() - 1);
    say(MessageText(first) + " is not a page of ruk.exe" +
            (in_the_way.size() > 1 ? " (nor are " + more + " more)" : "") + "; no page written",
        first + " は ruk.exe が作ったページではありません" +
            (in_the_way.size() > 1 ? "（ほかに " + more + " 個）" : "") +
            "。ページは書きませんでした");
    return kExitNotWritten;
  };
  std::vector<std::string> in_the_way;
  for (const std::string& name : series.foreign) {
    if (planned.count(name) != 0) in_the_way.push_back(name);
  }
  if (!in_the_way.empty()) return refuse(std::move(in_the_way));

  int exit_code = kExitDone;
  std::vector<ImageJob> jobs;
  std::vector<std::size_t> job_entry;
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (files[i].entry.kind != EntryKind::kImage) continue;
    jobs.push_back({files[i].entry.name, files[i].entry.mtime_ns});
    job_entry.push_back(i);
  }
  GatherRequest request;
  request.folder = folder;
  request.held = &*target;
  if (star && options.thumb_size > 0) {
    request.thumbnails = ThumbnailSettings{options.thumb_size, options.bound_both};
  }
  // A tour page gives the original its size when it shows the original itself.
  request.want_pixels = options.image_info || !star;
  request.viewing_images = !star;
  request.want_capture_date = options.date != DateForm::kNone;
  const bool on_terminal = show_progress && (request.thumbnails || request.viewing_images);
  if (on_terminal || channel) {
    request.progress = [&errors, on_terminal, channel](std::size_t done, std::size_t total) {
      if (on_terminal) {
        errors << "\rruk.exe: images " << done << "/" << total << (done == total ? "\n" : "")
               << std::flush;
      }
      if (channel) channel->Progress(done, total);
    };
  }
  request.stop = hooks.cancel;
  if ((request.thumbnails || request.viewing_images) && !jobs.empty()) {
    std::string warning;
    request.key = &UserThumbnailKey(&warning);
    if (!warning.empty()) {
      say(MessageText(warning),
          "サムネイルの鍵を保存できません。今回作るサムネイルは次の実行で作り直します");
    }
  }
  // The written pages, until they take their own names.
  std::vector<PendingPage> written;
  auto drop_written = [&] {
    for (const PendingPage& page : written) RemoveOwnPage(*target, page.temp);
  };
  auto cancel_run = [&] {
    drop_written();
    say("cancelled; no page changed", "中止しました。ページは変わっていません");
    return kExitCancelled;
  };
  if (channel) channel->Progress(0, jobs.size());
  std::vector<ImageFacts> facts;
  if (!GatherImages(request, jobs, &facts, &error)) {
    say(MessageText(error.text), JapaneseMessage("サムネイルのフォルダーを作れません", error));
    exit_code = kExitSkipped;
  }
  if (cancelled()) return cancel_run();
  if (channel) channel->Progress(jobs.size(), jobs.size());

  for (std::size_t j = 0; j < facts.size(); ++j) {
    ListedFile& file = files[job_entry[j]];
    const ImageFacts& fact = facts[j];
    if (!fact.error.empty()) {
      errors << "ruk.exe: " << MessageText(file.entry.name) << ": " << MessageText(fact.error)
             << "\n";
      if (channel) channel->Skipped(file.entry.name, JapaneseCause(fact.error));
      exit_code = kExitSkipped;
    }
    file.pixels = fact.pixels;
    file.thumbnail = fact.thumbnail;
    file.thumbnail_2x = fact.thumbnail_2x;
    file.thumbnail_size = fact.thumbnail_size;
    file.viewing = fact.viewing;
    file.viewing_size = fact.viewing_size;
    file.viewing_small = fact.viewing_small;
    file.viewing_small_size = fact.viewing_small_size;
    file.captured = fact.captured;
  }

  PageContext context;
  context.options = &options;
  context.title = FolderTitle(folder);
  if (star && !options.relative) context.link_prefix = FolderURL(Utf8Of(folder));
  std::vector<Page> pages =
      star ? StarPages(context, files, starts, names) : TourPages(context, files, names);

  // A page of ours that would come out the same is left as it is: replacing a file costs
  // far more than making one, and a rerun over an unchanged folder would replace them all.
  // The others take their names only once all are written, so that a run that fails or is
  // cancelled on the way leaves the old series whole.
  std::unordered_map<std::string_view, const OwnPage*> existing;
  for (const OwnPage& page : series.own) existing.emplace(page.name, &page);
  auto cannot_write = [&] {
    drop_written();
    say(MessageText(error.text), JapaneseMessage("ページを書き込めません", error));
    return kExitNotWritten;
  };
  for (const Page& page : pages) {
    auto found = existing.find(page.name);
    if (found != existing.end() && found->second->size == page.html.size() &&
        found->second->digest == ContentDigest(page.html)) {
      continue;
    }
    if (cancelled()) return cancel_run();
    if (hooks.on_page_step) hooks.on_page_step(PageStep::kWrite, page.name);
    PendingPage pending;
    pending.name = &page.name;
    if (!WriteTemporaryAt(*target, page.name, page.html, std::nullopt, &pending.temp, &error)) {
      return cannot_write();
    }
    written.push_back(std::move(pending));
  }
  // The first page takes its name last: while it is there, so is the series it begins.
  std::stable_partition(written.begin(), written.end(),
                        [&](const PendingPage& page) { return *page.name != first_page; });
  // The names are looked at again just before any is taken: a file or folder of the user's
  // made there during the run stops it with nothing renamed. The first page may also be
  // the file the front end asked about, as it was when the run began.
  in_the_way.clear();
  for (PendingPage& page : written) {
    auto status = StatAt(*target, *page.name, /*follow_links=*/false);
    if (!status) continue;
    if (status->kind == FileKind::kRegular && IsOwnPageAt(*target, *page.name)) {
      page.old = PendingPage::Old::kOurs;
      page.old_stamp = status->stamp;
    } else if (*page.name == first_page && first_seen && status->kind != FileKind::kFolder &&
               SameVersion(first_seen->stamp, status->stamp)) {
      page.old = PendingPage::Old::kUsers;
    } else {
      in_the_way.push_back(*page.name);
    }
  }
  if (!in_the_way.empty()) {
    drop_written();
    return refuse(std::move(in_the_way));
  }
  if (cancelled()) return cancel_run();
  // From here on a cancel is too late: a series half renamed would be worse than either.
  std::vector<LostPage> lost;
  if (!PlacePages(*target, written, hooks, &error, &lost)) {
    std::string english = error.text;
    std::string japanese = JapaneseMessage("ページを書き込めません", error);
    if (lost.empty()) {
      english += "; no page changed";
      japanese += "。ページは変わっていません";
    }
    for (const LostPage& page : lost) {
      english += "; " + page.name + " is left as " + page.aside;
      japanese += "。" + page.name + " は " + page.aside + " に残っています";
    }
    say(MessageText(english), japanese);
    return kExitNotWritten;
  }
  // Pages of ours left over from a longer earlier run.
  for (const OwnPage& page : series.own) {
    if (planned.count(page.name) == 0) RemoveOwnPage(*target, page.name);
  }
  // Only now that the pages are in place, and never beside a run that may be making
  // thumbnails its pages do not show yet.
  if (lock_state == RunLock::State::kHeld) {
    std::vector<PageText> texts;
    texts.reserve(pages.size());
    for (const Page& page : pages) texts.push_back({page.name, page.html});
    std::vector<std::string> in_use;
    for (const ImageFacts& fact : facts) {
      for (const std::string* name :
           {&fact.thumbnail, &fact.thumbnail_2x, &fact.viewing, &fact.viewing_small}) {
        if (!name->empty()) in_use.push_back(*name);
      }
    }
    TidyThumbnails(*target, texts, in_use);
  }
  return exit_code;
}

}  // namespace

int Run(const Options& options, const std::filesystem::path& folder, std::ostream& errors,
        bool show_progress, const RunHooks& hooks) {
  try {
    return RunInFolder(options, folder, errors, show_progress, hooks);
  } catch (const std::bad_alloc&) {
    // What was written under temporary names goes on the next run.
    errors << "ruk.exe: not enough memory; the run was stopped\n";
    if (hooks.channel) hooks.channel->Message("メモリーが足りなくなったため、実行を止めました");
    return kExitNotWritten;
  }
}

}  // namespace rukt::generator
