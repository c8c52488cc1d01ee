// The service's flags: defaults, values, and refusals of values that would misconfigure it.
#include <gtest/gtest.h>

#include "options.h"

namespace devservice {
namespace {

// Passes argument lists to parse_options and checks the settings or the refusal that comes back. A
// usable command line yields options; a bad one, or a request for help, yields none, and then the
// exit code tells the two apart. No service is started, so the checks concern parsing alone.
TEST(DevServiceOptions, DefaultsAreTheDocumentedSettings) {
  const auto parsed = parse_options({});
  ASSERT_TRUE(parsed.options);
  // Compared with the build's constant and not a literal number, so changing the port there needs
  // no change here.
  EXPECT_EQ(parsed.options->port, quarn::build::kDevservicePort);
  EXPECT_FALSE(parsed.options->test_controls);
  EXPECT_TRUE(parsed.options->frontend_dir.empty());
  EXPECT_TRUE(parsed.options->whatsapp_code.empty());
  // Without the flag the limit stays unset, which differs from holding some default number.
  EXPECT_FALSE(parsed.options->result_limit);
  // Every default is printed in the help text, none is hidden.
  const std::string help = usage_text();
  EXPECT_NE(help.find(std::to_string(quarn::build::kDevservicePort)), std::string::npos);
  EXPECT_NE(help.find(parsed.options->demo_password), std::string::npos);
}

TEST(DevServiceOptions, ReadsEveryFlag) {
  // The flags are given together, so the test also shows that each one takes its own value and
  // leaves the next flag alone.
  const auto parsed = parse_options({"--port", "0", "--frontend", "/srv/page", "--test-controls", "--demo-password",
                                     "longer-secret", "--whatsapp-code", "012345", "--make-clip", "/tmp/a.webm",
                                     "--clip-size", "640x360", "--result-limit", "5000"});
  ASSERT_TRUE(parsed.options) << parsed.message;
  // 0 is a valid port here: the test process helper passes it and then reads the real port from
  // the console.
  EXPECT_EQ(parsed.options->port, 0);
  EXPECT_EQ(parsed.options->frontend_dir, "/srv/page");
  EXPECT_TRUE(parsed.options->test_controls);
  EXPECT_EQ(parsed.options->demo_password, "longer-secret");
  // The code stays text, because as a number it would lose its leading zero.
  EXPECT_EQ(parsed.options->whatsapp_code, "012345");
  EXPECT_EQ(parsed.options->make_clip, "/tmp/a.webm");
  // "640x360" is split at the x, with the width first.
  EXPECT_EQ(parsed.options->clip_width, 640);
  EXPECT_EQ(parsed.options->clip_height, 360);
  EXPECT_EQ(parsed.options->result_limit, 5000);
}

TEST(DevServiceOptions, RefusesBadValues) {
  // The values sit at the edges of what is accepted. 65536 is one more than the highest port, and
  // 99999999999 does not fit in 32 bits. "80x" and "12x" begin with a good number, so a parser
  // that stopped at the first other character would let them through. A flag at the end of the
  // list has no value to take.
  const std::vector<std::vector<std::string>> refused = {{"--port", "65536"},
                                                         {"--port", "-1"},
                                                         {"--port", "80x"},
                                                         {"--port"},
                                                         {"--whatsapp-code", "12345"},
                                                         {"--whatsapp-code", "12345a"},
                                                         {"--demo-password", "short"},
                                                         {"--clip-size", "320"},
                                                         {"--clip-size", "321x240"},
                                                         {"--clip-size", "8x8"},
                                                         {"--clip-size", "320x-240"},
                                                         {"--clip-size", "320x240x2"},
                                                         {"--result-limit", "0"},
                                                         {"--result-limit", "-3"},
                                                         {"--result-limit", "100001"},
                                                         {"--result-limit", "12x"},
                                                         {"--result-limit", "99999999999"},
                                                         {"--result-limit"},
                                                         {"--unknown"}};
  for (const auto& args : refused) {
    const auto parsed = parse_options(args);
    // Some cases have only the flag, so the second element is printed only if it exists.
    EXPECT_FALSE(parsed.options) << args.front() << (args.size() > 1 ? " " + args[1] : "");
    EXPECT_EQ(parsed.exit_code, 2);
  }
  const auto help = parse_options({"--help"});
  EXPECT_FALSE(help.options);
  // Help gives no options either, but it is not an error, so its code is 0 where refusals give 2.
  EXPECT_EQ(help.exit_code, 0);
}

}  // namespace
}  // namespace devservice
