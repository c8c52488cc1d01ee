#pragma once
// Accounts, sign-in sessions and WhatsApp codes, all kept in memory.
#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "http_reply.h"

namespace devservice {

struct Account {
  std::string id;
  std::string username;
  std::string email;
  std::string name;
  std::string role = "user";
  std::string plan;
  std::string status = "active";
  bool email_verified = false;
  bool account_verified = false;
  bool whatsapp_verified = false;
  std::string whatsapp_country;   // dial code digits, empty when no number is on the account
  std::string whatsapp_national;  // national number digits without leading zeros
  std::string password;
};

// The last WhatsApp message the service "sent", for the console and the test controls.
struct SentWhatsApp {
  std::string country_code;
  std::string national_number;
  std::string code;  // empty when no verified account has that number, so nothing was sent
};

enum class CodeCheck { accepted, wrong, expired };

class AccountBook {
 public:
  static constexpr size_t kMinPasswordLength = 8;

  AccountBook(std::string demo_password, std::string fixed_whatsapp_code);
  void reset();  // back to the two demo accounts, no sessions and no codes

  Account* find_by_id(std::string_view id);
  Account* find_by_username(std::string_view username);
  // Username or e-mail, without regard to ASCII case; nullptr unless the password matches too.
  Account* authenticate(std::string_view identifier, std::string_view password);

  std::string start_session(const std::string& account_id);  // the new unguessable token
  Account* session_account(std::string_view token);
  void end_session(std::string_view token);
  void end_other_sessions(const std::string& account_id, std::string_view keep_token);

  // Issues a code when a verified account has this number; the result says what was sent.
  SentWhatsApp send_code(std::string_view country_code, std::string_view national_number);
  // On acceptance `account_id` names the account the code signs in.
  CodeCheck check_code(std::string_view country_code, std::string_view national_number, std::string_view code,
                       std::string& account_id);
  const std::optional<SentWhatsApp>& last_whatsapp() const { return last_whatsapp_; }

 private:
  struct PendingCode {
    std::string code;
    std::string account_id;
    std::chrono::steady_clock::time_point expires;
    int attempts_left = 5;
  };

  std::string demo_password_;
  std::string fixed_whatsapp_code_;
  std::vector<Account> accounts_;
  std::map<std::string, std::string, std::less<>> sessions_;  // token -> account id
  std::map<std::string, PendingCode> codes_;                  // phone key -> code
  std::optional<SentWhatsApp> last_whatsapp_;
};

// Digits only, without leading zeros: "0300 123-4567" becomes "3001234567".
std::string phone_digits(std::string_view text);
bool same_secret(std::string_view a, std::string_view b);  // comparison in time independent of content
// `UserRecord` as the service reports it, with `credits` the current balance.
Json user_json(const Account& account, int64_t balance);

}  // namespace devservice
