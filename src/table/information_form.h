#pragma once
// The player card: one player's profile beside nine fixed captions, shown while the mouse rests
// on that player's avatar. The values are filled by the table input; the card never takes focus.
#include <QLabel>
#include <QWidget>

#include <array>

class InformationForm : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kRows = 9;

    explicit InformationForm(QWidget *owner);
    // Prepares the value labels: 12 points, transparent, sized to their text.
    void Form_Load();

    std::array<QLabel *, kRows> Label{}; // the captions Label1 .. Label9
    std::array<QLabel *, kRows> Inf{};   // the values
};
