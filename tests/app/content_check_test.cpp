// The content checker as an author runs it on a folder of content.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace {
const std::string kChecker = std::string(SNACK_BINARY_DIR) + "/tools/snack-content-check";

struct Result {
    int code = -1;
    std::string output;
};

Result Check(const std::string& assets) {
    Result r;
    FILE* p = popen((kChecker + " --assets " + assets + " 2>&1").c_str(), "r");
    if (!p) return r;
    char buf[4096];
    while (std::size_t n = fread(buf, 1, sizeof buf, p)) r.output.append(buf, n);
    const int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}
}  // namespace

TEST(ContentCheck, AButtonMessageNoComponentOfItsTargetAnswersFailsWithFilePathAndTheKnownNames) {
    Result r = Check(std::string(SNACK_FIXTURES_DIR) + "/misspelt_message");
    EXPECT_EQ(r.code, 1) << r.output;
    EXPECT_NE(r.output.find("panels/start_panel.json: /root/children/0/components/3/_message: message \"OnTapToPlai\" "
                            "has no handler on \"StartPanel\" (it answers: OnTapToPlay)"),
              std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("1 with errors"), std::string::npos) << r.output;
}
