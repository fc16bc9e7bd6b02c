// Built only when the program's pictures are generated (target morvask_pictures): every
// element of the id tables names a picture that reaches the program through morvask_table and
// has the size the table's role gives it.
#include "table/controls/picture_ids.h"
#include "table/controls/picture_loader.h"
#include "table/controls/scale.h"

#include <QLabel>
#include <QPixmap>
#include <QSize>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

struct Role
{
    const char *table;
    std::function<int(int)> id; // picture id of an element, 0 for none
    int first;
    int last;
    QSize size; // invalid: any size
};

void ExpectRoles(const std::vector<Role> &roles)
{
    QLabel label;
    for (const Role &role : roles) {
        for (int k = role.first; k <= role.last; ++k) {
            SCOPED_TRACE(testing::Message() << role.table << "(" << k << ")");
            const int id = role.id(k);
            ASSERT_GT(id, 0);
            label.clear();
            ASSERT_EQ(LoadGifResource(id, "GIF", &label), 1) << "picture " << id;
            if (role.size.isValid()) {
                EXPECT_EQ(label.pixmap().size(), role.size) << "picture " << id;
            }
        }
    }
}

int Card(int code)
{
    return PictureId(g_CardRes, code);
}

std::vector<Role> CommonRoles()
{
    const auto dialog = [](int k) { return PictureId(g_DialogRes, k); };
    const auto op = [](int k) { return PictureId(g_OpRes, k); };
    return {
        {"g_DialogRes", dialog, 0, 3, QSize(70, 29)},
        {"g_DialogRes", dialog, 4, 7, QSize(64, 26)},
        {"g_OpRes", op, 0, 8, QSize(66, 38)},
        {"g_OpRes", op, 9, 14, QSize(62, 25)},
        {"g_BubbleRes", [](int k) { return PictureId(g_BubbleRes, k); }, 6, 8, QSize(131, 102)},
        {"g_AvatarRes", [](int k) { return PictureId(g_AvatarRes, k); }, 0, 19, QSize(85, 90)},
        {"g_ReadyRes", [](int k) { return PictureId(g_ReadyRes, k); }, 0, 2, QSize(70, 29)},
    };
}

std::vector<Role> CardAndButtonRoles(QSize face, QSize button)
{
    const auto buttons = [](int k) { return PictureId(g_ButtonRes, k); };
    std::vector<Role> roles = {
        {"g_ButtonRes", buttons, 0, 1, QSize(48, 30)}, // send keeps its size
        {"g_ButtonRes", buttons, 2, 19, button},
        {"g_CardRes", Card, 16, 18, QSize()}, // jokers and the wild face
    };
    for (int suit = 0; suit < 4; ++suit)
        roles.push_back({"g_CardRes", Card, 16 * suit + 3, 16 * suit + 15, face});
    return roles;
}

class BuiltInPictures : public testing::Test
{
protected:
    void TearDown() override { g_sngScaleX = 1.0f; }
};

TEST_F(BuiltInPictures, LargeScreenTables)
{
    g_sngScaleX = 1.0f;
    InitPictureIds();
    ExpectRoles(CardAndButtonRoles(QSize(92, 122), QSize(55, 31)));
    ExpectRoles(CommonRoles());
}

TEST_F(BuiltInPictures, SmallScreenTables)
{
    g_sngScaleX = 0.78125f;
    InitPictureIds();
    ExpectRoles(CardAndButtonRoles(QSize(72, 95), QSize(43, 24)));
    ExpectRoles(CommonRoles());
}

} // namespace
