/*
 * Serves Transform Studio jobs over four routes: prepare a source clip, read a job's status, merge
 * an uploaded reaction and fetch the resulting file. Job records live in the shared service state,
 * and the handlers read or change them under its mutex. No phase is stored in a job:
 * transform_view works it out from the start times, the service clock and the two media futures,
 * so the handlers judge a job by the same rules. A merge reserves a charge, which
 * settle_transforms commits or refunds once the outcome is known.
 */
#include "transform.h"

#include <chrono>
#include <thread>

#include "job_timeline.h"
#include "request_body.h"
#include "service_state.h"
#include "text_rules.h"

namespace devservice {
namespace {

constexpr size_t kMaxReactionBytes = size_t{80} * 1024 * 1024;
constexpr size_t kMaxCommentaryChars = 500;
// Measured in real time on the steady clock, unlike the phase durations, so a slow service clock
// does not lengthen the longest wait.
constexpr auto kLongestPrepareWait = std::chrono::seconds(170);
constexpr auto kPreparePoll = std::chrono::milliseconds(40);

const std::vector<Phase>& prepare_phases() {
  static const std::vector<Phase> phases = {{"preparing", "download", 1500}, {"preparing", "transcode", 1500}};
  return phases;
}

const std::vector<Phase>& merge_phases() {
  static const std::vector<Phase> phases = {{"merging", "merge", 1500}, {"merging", "encode", 1500}};
  return phases;
}

// A zero wait polls the future without blocking. The valid() test comes first because waiting on a
// future with no shared state is undefined.
bool ready(const MediaFuture& file) {
  return file.valid() && file.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

bool valid_prepare_id(const std::string& id) {
  if (id.empty() || id.size() > 64) return false;
  return std::all_of(id.begin(), id.end(), [](unsigned char c) { return std::isalnum(c) || c == '-'; });
}

// Skips the four characters of "tfs_" and takes the next eight of the id, so job tfs_0123456789ab
// on tiktok gives reaction-tiktok-01234567.mp4, or source-tiktok-01234567.mp4 after a fallback.
std::string result_name(const TransformJob& job, const TransformView& view) {
  return (view.fallback ? "source-" : "reaction-") + job.platform + "-" + job.id.substr(4, 8) + ".mp4";
}

// The job id is withheld until the source is prepared; before that a client can ask by its prepare
// id. downloadUrl is present in any case, but null until a merge has succeeded or fallen back.
Json status_json(const TransformJob& job, const TransformView& view) {
  Json out{{"ok", !view.prepare_failed},
           {"prepareId", job.prepare_id},
           {"status", view.status},
           {"stage", view.stage},
           {"progress", view.progress}};
  if (view.prepared) out["jobId"] = job.id;
  out["fallback"] = view.fallback;
  const bool done = view.merged || view.fallback;
  out["downloadUrl"] = done ? Json("/tfs/api/transform/jobs/" + job.id + "/merged") : Json(nullptr);
  if (done) out["filename"] = result_name(job, view);
  if (view.prepare_failed) out["error"] = "That video could not be fetched. Try another link.";
  return out;
}

// Accepts a job id or, failing that, a prepare id, which is mapped to its job. Another account's
// job gives null just like an unknown key, so the answer does not reveal that it exists. The
// pointer leads into the shared map, so the caller must hold the state's lock while using it.
TransformJob* find_owned(ServiceState& state, const std::string& key, const Caller& caller) {
  auto it = state.transforms.jobs.find(key);
  if (it == state.transforms.jobs.end()) {
    const auto alias = state.transforms.by_prepare_id.find(key);
    if (alias != state.transforms.by_prepare_id.end()) it = state.transforms.jobs.find(alias->second);
  }
  if (it == state.transforms.jobs.end() || it->second.account_id != caller.account_id) return nullptr;
  return &it->second;
}

void prepare(ServiceState& state, const httplib::Request& req, httplib::Response& res, const Caller& caller) {
  const auto body = json_object_body(req);
  if (!body) return send_error(res, 400, "Send the source video as a JSON object.");
  BodyReader in(*body);
  const std::string url = trim(in.text("videoUrl").value_or(""));
  const std::string platform = in.text("platform").value_or("");
  // A null prepare id counts as none.
  const std::optional<std::string> named_prepare_id = in.text_or_null("prepareId");
  if (!in.ok()) return send_error(res, 400, in.problem());
  if (url.empty() || (platform != "tiktok" && platform != "youtube") || link_platform(url) != platform) {
    return send_error(res, 400, "Paste a TikTok or YouTube link to use as the source video.");
  }
  const std::string prepare_id = named_prepare_id.value_or("");
  if (named_prepare_id && !valid_prepare_id(prepare_id)) {
    return send_error(res, 400, "The prepare id must be 1 to 64 letters, digits or hyphens.");
  }

  std::string job_id;
  {
    std::lock_guard lock(state.mutex);
    Account* account = state.accounts.find_by_id(caller.account_id);
    if (!account) return send_error(res, 401, "Sign in to continue.");
    if (!account->account_verified) {
      return send_error(res, 403,
                        "Verify the email or WhatsApp number on this account before a search, download, or merge.");
    }
    // Checked under the same lock that inserts the alias below, so two requests racing with one
    // prepare id cannot both get through.
    if (!prepare_id.empty() && state.transforms.by_prepare_id.contains(prepare_id)) {
      return send_error(res, 409, "That prepare id is already in use.");
    }
    TransformJob job;
    job.id = "tfs_" + random_hex(12);
    job.prepare_id = prepare_id;
    job.account_id = account->id;
    job.platform = platform;
    job.prepare_started_ms = state.clock.now_ms();
    job.prepare_fails = link_requests_failure(url);
    job.source = platform == "tiktok" ? state.media.tiktok_clip(1.0) : state.media.youtube_clip("1080", false);
    // Copied now because the job is moved into the map below; the polling loop finds it again by
    // this id.
    job_id = job.id;
    if (!prepare_id.empty()) state.transforms.by_prepare_id.emplace(prepare_id, job.id);
    state.transforms.jobs.emplace(job.id, std::move(job));
  }

  // The answer waits until the source is ready, as the real service's does; clients poll the status
  // by their prepare id meanwhile.
  const auto give_up = std::chrono::steady_clock::now() + kLongestPrepareWait;
  while (std::chrono::steady_clock::now() < give_up) {
    {
      // Locked for one look at a time and released during the sleep, so status requests can run
      // meanwhile. The job is looked up afresh on each pass because it may have been removed while
      // the lock was free.
      std::lock_guard lock(state.mutex);
      const auto it = state.transforms.jobs.find(job_id);
      if (it == state.transforms.jobs.end()) return send_error(res, 410, "The service was reset. Prepare again.");
      const TransformJob& job = it->second;
      const auto view = transform_view(job, state.clock.now_ms());
      if (view.prepare_failed) return send_error(res, 422, "That video could not be fetched. Try another link.");
      if (view.prepared) {
        return send_json(res, 200,
                         Json{{"ok", true},
                              {"jobId", job.id},
                              {"prepareId", job.prepare_id},
                              {"platform", job.platform},
                              {"status", view.status},
                              {"stage", view.stage},
                              {"progress", 100},
                              {"creditsRemaining", state.ledger.balance(caller.account_id)}});
      }
    }
    std::this_thread::sleep_for(kPreparePoll);
  }
  send_error(res, 504, "Preparing the source video took too long. Retry.");
}

void job_status(ServiceState& state, const httplib::Request& req, httplib::Response& res, const Caller& caller) {
  std::lock_guard lock(state.mutex);
  const TransformJob* job = find_owned(state, req.matches[1].str(), caller);
  if (!job) return send_error(res, 404, "That Transform Studio job was not found.");
  send_json(res, 200, status_json(*job, transform_view(*job, state.clock.now_ms())));
}

std::string form_text(const httplib::Request& req, const char* name) {
  return req.has_file(name) ? req.get_file_value(name).content : std::string{};
}

// The form's layout, commentary and recording are checked before the lock is taken, the job and
// account after it. The charge is reserved only when those checks have passed, so a request they
// refuse leaves no reservation behind.
void merge(ServiceState& state, const httplib::Request& req, httplib::Response& res, const Caller& caller) {
  if (!req.is_multipart_form_data()) return send_error(res, 400, "Send the merge as a multipart form.");
  const std::string layout = form_text(req, "layout");
  if (layout != "split" && layout != "pip") return send_error(res, 400, "Choose the split or pip layout.");
  const std::string commentary = form_text(req, "commentary");
  if (utf8_length(commentary) > kMaxCommentaryChars)
    return send_error(res, 400, "Keep the commentary to 500 characters.");
  const auto webcam = req.has_file("webcam") ? req.get_file_value("webcam") : httplib::MultipartFormData{};
  if (webcam.content.empty()) return send_error(res, 400, "Record a reaction before merging.");
  if (webcam.content.size() > kMaxReactionBytes) {
    return send_error(res, 413, "That recording is too large. Record a shorter reaction.");
  }

  std::lock_guard lock(state.mutex);
  settle_transforms(state);  // an earlier merge's charge is settled before a new one is reserved
  TransformJob* job = find_owned(state, form_text(req, "jobId"), caller);
  if (!job) return send_error(res, 404, "Prepare a source video before merging the reaction.");
  const auto view = transform_view(*job, state.clock.now_ms());
  if (view.prepare_failed) return send_error(res, 409, "That source video could not be prepared. Prepare it again.");
  if (!view.prepared) return send_error(res, 409, "The source video is still being prepared.");
  if (view.merging) return send_error(res, 409, "A merge is already running for this video.");
  Account* account = state.accounts.find_by_id(caller.account_id);
  if (!account) return send_error(res, 401, "Sign in to continue.");
  if (auto refusal = state.ledger.reserve(*account, kReactionCharge, kCostReaction, job->charge)) {
    return send_error(res, refusal->status, refusal->sentence);
  }
  // The count gives each merge of a job its own label, such as tfs_0123456789ab-1 and then
  // tfs_0123456789ab-2.
  job->merges_started += 1;
  job->merge_started_ms = state.clock.now_ms();
  job->merged = state.media.merge(MergeRequest{job->source, webcam.content, layout == "pip", commentary,
                                               job->id + "-" + std::to_string(job->merges_started)});
  send_json(res, 200,
            Json{{"ok", true},
                 {"jobId", job->id},
                 {"status", "merging"},
                 {"stage", "upload"},
                 {"creditsRemaining", state.ledger.balance(caller.account_id)}});
}

// Only the path is taken under the lock; the file is sent after the lock is released, so a long
// transfer does not hold up other requests.
void merged_file(ServiceState& state, const httplib::Request& req, httplib::Response& res, const Caller& caller) {
  std::filesystem::path file;
  {
    std::lock_guard lock(state.mutex);
    const TransformJob* job = find_owned(state, req.matches[1].str(), caller);
    if (!job) return send_file_refusal(res, 404, "That Transform Studio job was not found.");
    const auto view = transform_view(*job, state.clock.now_ms());
    if (!view.merged && !view.fallback) {
      return send_file_refusal(
          res, 409,
          view.merging ? "The merge is not finished yet. Retry in a moment." : "Merge a reaction before saving.");
    }
    // Both dereferences rest on the view: merged means the merge future holds a path, and fallback
    // is reached only after the source clip was found to have one.
    file = view.merged ? *job->merged.get() : *job->source.file.get();
  }
  send_mp4(res, file);
}

}  // namespace

// Decides in order: forced failure, source not ready, no merge yet, merge running, merge over.
// Each case returns, so later ones may rely on the earlier ones having been ruled out. The job
// itself is not changed.
TransformView transform_view(const TransformJob& job, int64_t now_ms) {
  TransformView view;
  const int64_t since_prepare = now_ms - job.prepare_started_ms;
  // A job marked to fail does so once the first phase is over, at 1500 ms, whatever became of its
  // clip.
  if (job.prepare_fails && since_prepare >= prepare_phases().front().duration_ms) {
    view.status = "failed";
    view.stage = "failed";
    view.prepare_failed = true;
    return view;
  }
  const TimelinePoint prepared = timeline_at(prepare_phases(), since_prepare);
  // ready() must come first: get() on an unfinished future would block, here with the state's lock
  // held.
  const bool source_ready = ready(job.source.file) && job.source.file.get().has_value();
  if (!prepared.ended || !source_ready) {
    view.status = prepared.phase->status;
    view.stage = prepared.phase->stage;
    // Held at 99 while the timeline has ended but the file has not arrived, so 100 is left for
    // finished work.
    view.progress = std::min(prepared.progress, 99);
    if (prepared.ended && ready(job.source.file)) {
      view.status = "failed";  // ffmpeg could not make the source clip
      view.stage = "failed";
      view.prepare_failed = true;
    }
    return view;
  }
  view.prepared = true;
  if (!job.merged.valid()) {
    view.status = "idle";
    view.stage = "idle";
    view.progress = 100;
    return view;
  }
  const TimelinePoint merging = timeline_at(merge_phases(), now_ms - job.merge_started_ms);
  // Both the timeline and the real file must be finished, so a quick encode still shows its phases
  // and a slow one is not announced early.
  if (!merging.ended || !ready(job.merged)) {
    view.merging = true;
    view.status = merging.phase->status;
    view.stage = merging.phase->stage;
    view.progress = std::min(merging.progress, 99);
    return view;
  }
  view.progress = 100;
  if (job.merged.get()) {
    view.merged = true;
    view.status = "merged";
    view.stage = "done";
  } else {
    view.fallback = true;
    view.status = "fallback_original";
    view.stage = "fallback_original";
  }
  return view;
}

// Jobs with no merge, or with a charge already settled, are skipped. A merge still running matches
// neither branch, so its reservation stands until a later call.
void settle_transforms(ServiceState& state) {
  const int64_t now = state.clock.now_ms();
  for (auto& [id, job] : state.transforms.jobs) {
    if (!job.merged.valid() || job.charge.settled) continue;
    const auto view = transform_view(job, now);
    // A merge that fell back to the source alone did not deliver the reaction, so it is not charged.
    if (view.merged) state.ledger.commit(job.charge);
    if (view.fallback) state.ledger.refund(job.charge);
  }
}

// Both job patterns capture one path segment, which the handlers read as matches[1]; it may be a
// job id or a prepare id.
void add_transform_routes(Router& router) {
  router.post("/tfs/api/transform/prepare", Access::signed_in, prepare);
  router.get(R"(/tfs/api/transform/jobs/([^/]+)/status)", Access::signed_in, job_status);
  router.post("/tfs/api/transform/merge", Access::signed_in, merge);
  router.get(R"(/tfs/api/transform/jobs/([^/]+)/merged)", Access::signed_in, merged_file);
}

}  // namespace devservice
