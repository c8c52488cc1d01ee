#pragma once
// Credits: each account's balance, its ledger of movements and its purchases.
// Paid work reserves its cost when it starts, commits when it succeeds and refunds when it fails.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "accounts.h"
#include "http_reply.h"

namespace devservice {

inline constexpr int64_t kCostPerVideo = 5;
inline constexpr int64_t kCostResearch = 10;
inline constexpr int64_t kCostYoutubeResearch = 8;
inline constexpr int64_t kCostReaction = 5;

// The three ledger kinds of one kind of paid work.
struct ChargeKinds {
  const char* reserve;
  const char* commit;
  const char* refund;
};
inline constexpr ChargeKinds kDownloadCharge{"DOWNLOAD_VIDEO_RESERVE", "DOWNLOAD_VIDEO_COMMIT",
                                             "DOWNLOAD_VIDEO_REFUND"};
inline constexpr ChargeKinds kResearchCharge{"RESEARCH_DISCOVER", "RESEARCH_DISCOVER_COMMIT",
                                             "RESEARCH_DISCOVER_REFUND"};
inline constexpr ChargeKinds kYoutubeCharge{"YOUTUBE_RESEARCH", "YOUTUBE_RESEARCH_COMMIT", "YOUTUBE_RESEARCH_REFUND"};
inline constexpr ChargeKinds kReactionCharge{"TFS_REACTION", "TFS_REACTION_COMMIT", "TFS_REACTION_REFUND"};

struct LedgerEntry {
  std::string id;
  std::string reason;
  int64_t delta = 0;
  int64_t balance_after = 0;
  std::string created_at;  // ISO 8601, UTC
};

struct Purchase {
  std::string id;
  std::string plan;
  std::string status_label;
  std::string provider;
  int64_t credits = 0;
  std::optional<double> amount_usd;
};

// Why paid work was refused, as the service words it.
struct Refusal {
  int status;
  std::string sentence;
};

// One reserved charge, settled exactly once.
struct Charge {
  std::string account_id;
  ChargeKinds kinds;
  int64_t cost = 0;
  bool settled = false;
};

class Ledger {
 public:
  Ledger() { reset(); }
  void reset();  // the demo accounts' balances, history and purchases

  int64_t balance(const std::string& account_id) const;
  // Refuses unverified accounts and balances below `cost`; otherwise takes the cost off at once.
  std::optional<Refusal> reserve(const Account& account, ChargeKinds kinds, int64_t cost, Charge& charge);
  void commit(Charge& charge);  // records the success; the balance stays as reserved
  void refund(Charge& charge);  // gives the cost back
  // Sets the balance directly and records the difference as an adjustment.
  void set_balance(const std::string& account_id, int64_t balance);

  Json credits_json(const Account& account) const;
  Json purchases_json(const std::string& account_id) const;

 private:
  struct Wallet {
    int64_t balance = 0;
    std::vector<LedgerEntry> history;  // newest first
    std::vector<Purchase> purchases;
  };
  void record(const std::string& account_id, const std::string& reason, int64_t delta, int age_minutes = 0);

  std::map<std::string, Wallet> wallets_;
  uint64_t next_entry_ = 1;
};

}  // namespace devservice
