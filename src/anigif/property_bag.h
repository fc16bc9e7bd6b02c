#pragma once
// The container's property bag: where a form keeps the saved settings of the controls on it.
// A value equal to its default is not written, and reading a missing key gives the default.
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <utility>

namespace anigif {

class PropertyBag
{
public:
    virtual ~PropertyBag() = default;
    virtual QVariant ReadProperty(const QString &name, const QVariant &defaultValue) const = 0;
    virtual void WriteProperty(const QString &name, const QVariant &value,
                               const QVariant &defaultValue = QVariant()) = 0;
};

// A bag over a QVariantMap.
class VariantMapPropertyBag : public PropertyBag
{
public:
    VariantMapPropertyBag() = default;
    explicit VariantMapPropertyBag(QVariantMap values) : m_values(std::move(values)) {}

    QVariant ReadProperty(const QString &name, const QVariant &defaultValue) const override
    {
        return m_values.value(name, defaultValue);
    }

    void WriteProperty(const QString &name, const QVariant &value,
                       const QVariant &defaultValue = QVariant()) override
    {
        if (defaultValue.isValid() && value == defaultValue)
            m_values.remove(name);
        else
            m_values.insert(name, value);
    }

    const QVariantMap &Values() const { return m_values; }

private:
    QVariantMap m_values;
};

} // namespace anigif
