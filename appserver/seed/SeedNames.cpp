/*
 * Holds the fixed branch and department tables and builds random names of people and companies
 * from word lists. PersonName and CompanyName each pass a recipe to FittingName, which repeats it
 * until the name fits its column. Words are picked through the caller's SeedRandom, so the order
 * and length of a list count as much as its words: editing one changes the generated data well
 * beyond the entry touched.
 */
#include "seed/SeedNames.h"

#include <cstddef>

namespace appserver {
namespace {

// A new branch changes more than its own row: SeedDemoData draws a set of departments for each
// branch and picks the branches of returns by position.
constexpr CodeName kBranches[] = {
    {"0001", "Matriz São Paulo"},       {"0002", "Filial Campinas"},
    {"0003", "Filial Ribeirão Preto"},  {"0004", "Filial Belo Horizonte"},
    {"0005", "Filial Florianópolis"},   {"0006", "Filial Porto Alegre"},
    {"0007", "Filial Goiânia"},         {"0008", "Filial Cuiabá"},
    {"0009", "Filial João Pessoa"},     {"0010", "Filial Maceió"},
    {"0011", "Filial Belém"},           {"0012", "Filial Niterói"},
};

// A department keeps its code in every branch, so that a report over several branches
// can name it once.
constexpr CodeName kDepartments[] = {
    {"001", "Vendas"},         {"002", "Compras"},             {"003", "Expedição"},
    {"004", "Almoxarifado"},   {"005", "Assistência Técnica"}, {"006", "Financeiro"},
    {"007", "Logística"},      {"008", "Manutenção"},          {"009", "Atacado"},
    {"010", "Comércio Eletrônico"}, {"011", "Peças e Acessórios"}, {"012", "Pós-Venda"},
};

constexpr const char* kMenNames[] = {
    "João",     "José",     "Antônio",  "Francisco", "Carlos",   "Paulo",    "Pedro",
    "Lucas",    "Luís",     "Marcos",   "Gabriel",   "Rafael",   "Sebastião", "Vinícius",
    "Fábio",    "Márcio",   "Cássio",   "Otávio",    "Rogério",  "Caio",     "Tomás",
};

constexpr const char* kWomenNames[] = {
    "Maria",    "Ana",      "Francisca", "Antônia",  "Adriana",  "Juliana",  "Márcia",
    "Fernanda", "Patrícia", "Aline",    "Sandra",    "Camila",   "Letícia",  "Lúcia",
    "Conceição", "Cecília", "Bárbara",  "Débora",    "Flávia",   "Mônica",   "Tânia",
    "Vitória",  "Beatriz",  "Inês",     "Glória",    "Helena",   "Júlia",    "Sônia",
};

// Serves both people and companies. Conceição is also among the women's first names, so one person
// can carry it twice.
constexpr const char* kSurnames[] = {
    "Silva",    "Santos",   "Oliveira", "Souza",    "Rodrigues", "Ferreira", "Alves",
    "Pereira",  "Lima",     "Gomes",    "Ribeiro",  "Carvalho",  "Araújo",   "Gonçalves",
    "Simões",   "Magalhães", "Guimarães", "Conceição", "Assunção", "Brandão",  "Falcão",
    "Romão",    "Mendonça", "Peçanha",  "Aragão",   "Calixto",   "Nóbrega",  "Sá",
    "Lopes",    "Barbosa",  "Rocha",    "Dias",     "Teixeira",  "Fonseca",  "Moraes",
    "Antunes",  "Cordeiro", "Macêdo",   "Estêvão",  "Galvão",    "Leão",     "Mourão",
};

constexpr const char* kTrades[] = {
    "Comércio de Peças",   "Distribuidora",       "Supermercado",   "Padaria e Confeitaria",
    "Construtora",         "Auto Peças",          "Farmácia",       "Transportadora",
    "Indústria de Móveis", "Açougue",             "Papelaria",      "Materiais Elétricos",
    "Eletrônicos",         "Ferragens",           "Calçados",       "Confecções",
    "Agropecuária",        "Informática",         "Ótica",          "Laticínios",
};

constexpr const char* kPlaces[] = {
    "São Jorge", "Santa Luzia", "Boa Esperança", "Ipê Amarelo", "Nossa Senhora Aparecida",
    "Três Irmãos", "Pôr do Sol", "Paraná", "Amazônia", "Serra Azul", "Itaú", "Jaraguá",
};

// Repeats act as weights: "Ltda." fills three of the six places, so about half the companies get
// it and each other form about a sixth.
constexpr const char* kCompanyForms[] = {"Ltda.", "Ltda.", "Ltda.", "S.A.", "ME", "EIRELI"};

// Names are stored in a column of 50 characters; count characters, not bytes.
std::size_t Characters(const std::string& utf8)
{
    // UTF-8 continuation bytes have 10 as their top bits and are skipped: "João" takes five bytes
    // but counts as four characters.
    std::size_t count = 0;
    for (unsigned char c : utf8)
        if ((c & 0xC0) != 0x80) ++count;
    return count;
}

// A name that is too long is dropped whole, not cut, and its draws stay spent. "Padaria e
// Confeitaria Nossa Senhora Aparecida Ltda." has 51 characters and is drawn again; with "S.A." it
// has exactly 50 and stays. The loop has no limit on tries, so make must be able to give a name
// that fits.
template <typename Make>
std::string FittingName(SeedRandom& random, Make make)
{
    for (;;) {
        std::string name = make();
        if (Characters(name) <= 50) return name;
    }
}

}  // namespace

// The spans view constant arrays that last as long as the program, so references to their entries
// stay valid after the span itself is gone.
std::span<const CodeName> DemoBranches() { return kBranches; }
std::span<const CodeName> DemoDepartments() { return kDepartments; }

// Every draw is a statement of its own: the operands of one expression may be evaluated in
// any order, and the data must not depend on the compiler.
std::string PersonName(SeedRandom& random)
{
    // The longest name these lists allow is 9 + 1 + 9 + 4 + 9 + 1 + 9 = 42 characters, so a
    // person's name fits at the first try; longer words would use up that margin.
    return FittingName(random, [&] {
        const bool woman = random.Chance(50);
        // The choice of list is made once, before any name is drawn, so a second first name comes
        // from the same list as the first. It may repeat it, as in "Ana Ana".
        auto first = [&] { return std::string(woman ? random.Pick(kWomenNames) : random.Pick(kMenNames)); };
        std::string name = first();
        if (random.Chance(30)) name += " " + first();
        if (random.Chance(40)) {
            name += random.Chance(50) ? " de " : " ";
            name += random.Pick(kSurnames);
        }
        name += " ";
        name += random.Pick(kSurnames);
        return name;
    });
}

std::string CompanyName(SeedRandom& random)
{
    return FittingName(random, [&] {
        std::string name;
        // Three shapes, such as "Silva & Rocha", "Farmácia Lima" and "Papelaria Serra Azul", each
        // then followed by a company form.
        switch (random.Below(3)) {
        case 0:
            name = random.Pick(kSurnames);
            name += " & ";
            name += random.Pick(kSurnames);
            break;
        case 1:
            name = random.Pick(kTrades);
            name += " ";
            name += random.Pick(kSurnames);
            break;
        default:
            name = random.Pick(kTrades);
            name += " ";
            name += random.Pick(kPlaces);
            break;
        }
        name += " ";
        name += random.Pick(kCompanyForms);
        return name;
    });
}

}  // namespace appserver
