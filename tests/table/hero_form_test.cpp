// The hall of fame's lists on the offscreen platform, moved by real clicks on their lines.
#include "table/main_form.h"
#include "table/score/hero_form.h"
#include "table/score/score_form.h"

#include "scoped_data_home.h"

#include <QListWidget>
#include <QPoint>
#include <QRect>
#include <QScrollBar>
#include <QString>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class HallOfFame : public testing::Test
{
protected:
    void SetUp() override
    {
        hero = std::make_unique<HeroForm>(nullptr);
        for (int k = 0; k < 40; ++k) {
            hero->Num->addItem(QString::number(k + 1));
            for (QListWidget *grade : hero->Grade)
                grade->addItem(QString::number(k * 10));
        }
        hero->show();
    }

    std::vector<QListWidget *> Lists() const
    {
        std::vector<QListWidget *> lists{hero->Num};
        lists.insert(lists.end(), hero->Grade.begin(), hero->Grade.end());
        return lists;
    }

    static void ClickLine(QListWidget *list, int row)
    {
        list->doItemsLayout();
        const QRect line = list->visualItemRect(list->item(row));
        ASSERT_TRUE(list->viewport()->rect().contains(line.center())) << row;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, line.center());
    }

    void ExpectInStepWith(const QListWidget *leader, int row)
    {
        const int top = leader->verticalScrollBar()->value();
        for (const QListWidget *list : Lists()) {
            const std::string name = list->objectName().toStdString();
            EXPECT_EQ(list->currentRow(), row) << name;
            EXPECT_TRUE(list->item(row)->isSelected()) << name;
            EXPECT_EQ(list->verticalScrollBar()->value(), top) << name;
        }
    }

    std::unique_ptr<HeroForm> hero;
};

// Scrolling one list moves no other; a click on the line that is already selected in any list
// brings all five back to that line and that list's top line.
TEST_F(HallOfFame, AClickOnTheSelectedLineBringsTheOtherListsBackInStep)
{
    for (QListWidget *leader : {hero->Num, hero->Grade[0], hero->Grade[2], hero->Grade[3]}) {
        const std::string name = leader->objectName().toStdString();
        leader->verticalScrollBar()->setValue(10);
        ClickLine(leader, 13);
        ASSERT_EQ(leader->currentRow(), 13) << name;
        ExpectInStepWith(leader, 13);

        QListWidget *other = leader == hero->Num ? hero->Grade[1] : hero->Num;
        other->verticalScrollBar()->setValue(30);
        ASSERT_EQ(leader->verticalScrollBar()->value(), 10) << name;

        ClickLine(leader, 13);
        ASSERT_EQ(leader->currentRow(), 13) << name;
        ExpectInStepWith(leader, 13);
        for (QListWidget *list : Lists())
            list->verticalScrollBar()->setValue(0);
    }
}

// A double click on a line opens that game's score board, with the left button only.
TEST_F(HallOfFame, OnlyALeftDoubleClickOpensAGame)
{
    const ScopedDataHome dataHome; // no score record: the board opens empty
    auto table = std::make_unique<MainForm>();
    g_MainForm = table.get();
    for (QListWidget *list : {hero->Num, hero->Grade[2]}) {
        const std::string name = list->objectName().toStdString();
        list->doItemsLayout();
        const QPoint line = list->visualItemRect(list->item(3)).center();
        for (const Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
            QTest::mouseDClick(list->viewport(), button, {}, line);
            EXPECT_FALSE(table->Score.IsLoaded() && table->Score->isVisible()) << name;
        }
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, line);
        ASSERT_TRUE(table->Score.IsLoaded()) << name;
        EXPECT_TRUE(table->Score->isVisible()) << name;
        table->Score->hide();
    }
    table.reset();
}

} // namespace
