/*
 * Fills one facility's item catalogue with demo medicines and random stock. Each product row
 * expands into one item per listed presentation, with names, search keys, prices in piastres, pack
 * data and a generated barcode. Most items then get one to three batches. All randomness comes
 * from a std::mt19937 seeded with randomSeed, so the same seed, facility and `every` give the same
 * catalogue. The two prepared statements are reused across the loop and need a working
 * db::connection(); any failed insert throws db::DbError.
 */
#include "DemoCatalogue.h"

#include "db/Database.h"
#include "modules/items/Items.h"

#include <QDate>
#include <QSqlError>
#include <QSqlQuery>

#include <random>

namespace seed {
namespace {

// How a form is counted at the counter: the base unit and, for packs, the box around it.
struct Form {
  // The key that formOf matches against Product::form.
  const char* key;
  const char* label;  // added to the name
  // The base unit in which stock and unit prices are counted.
  const char* unit;
  // nullptr means the form is never sold by the box, so the item is stored with pack size 1 even
  // when its presentation lists a larger one.
  const char* packUnit;
};
// Each entry is {key, label, unit, packUnit}; the first entry is also the fallback for unknown
// keys.
const Form kForms[] = {
    {"tab", "أقراص", "شريط", "علبة"},      {"cap", "كبسول", "شريط", "علبة"},   {"eff", "أقراص فوارة", "أنبوبة", nullptr},
    {"syr", "شراب", "زجاجة", nullptr},     {"susp", "معلق", "زجاجة", nullptr},  {"drops", "نقط", "زجاجة", nullptr},
    {"cream", "كريم", "أنبوبة", nullptr},  {"gel", "جل", "أنبوبة", nullptr},    {"oint", "مرهم", "أنبوبة", nullptr},
    {"amp", "أمبول", "أمبول", "علبة"},      {"vial", "فيال", "فيال", nullptr},   {"sach", "أكياس", "كيس", "علبة"},
    {"supp", "لبوس", "شريط", "علبة"},       {"spray", "بخاخ", "عبوة", nullptr},  {"eye", "قطرة عين", "زجاجة", nullptr},
    {"lot", "لوشن", "زجاجة", nullptr},
};

// One strength of a product, which becomes a separate item.
struct Presentation {
  const char* strength;  // "" when the brand has one
  int packSize;          // base units in the box; 1: sold whole
  double packPrice;      // pounds, for the box (or the unit when sold whole)
};

// Up to four presentations per product; unlisted ones are zero-initialised, and their packSize of
// 0 ends the loop over them.
struct Product {
  const char* nameAr;
  const char* nameEn;
  const char* ingredient;
  const char* form;
  Presentation p[4];
  // Stored as items.controlled, for which the sale booking code requires a prescription code and a
  // patient name.
  bool controlled = false;
};

// Common brands at Egyptian counters, with approximate public prices in pounds.
const Product kProducts[] = {
    {"بانادول", "Panadol", "Paracetamol", "tab", {{"500 مجم", 2, 45}, {"إكسترا", 2, 57}, {"أدفانس", 2, 48}}},
    {"بانادول نايت", "Panadol Night", "Paracetamol + Diphenhydramine", "tab", {{"", 2, 54}}},
    {"بانادول كولد آند فلو", "Panadol Cold & Flu", "Paracetamol + Pseudoephedrine", "tab", {{"", 2, 60}}},
    {"أبيمول", "Abimol", "Paracetamol", "tab", {{"500 مجم", 2, 18}}},
    {"سيتال", "Cetal", "Paracetamol", "syr", {{"120 مجم/5 مل", 1, 19}}},
    {"سيتال", "Cetal", "Paracetamol", "supp", {{"125 مجم", 2, 14}, {"250 مجم", 2, 16}}},
    {"ريفو", "Rivo", "Acetylsalicylic acid", "tab", {{"320 مجم", 2, 12}}},
    {"أسبوسيد", "Aspocid", "Acetylsalicylic acid", "tab", {{"75 مجم", 3, 21}}},
    {"جوسبرين", "Jusprin", "Acetylsalicylic acid", "tab", {{"81 مجم", 3, 25}}},
    {"بروفين", "Brufen", "Ibuprofen", "tab", {{"400 مجم", 3, 63}, {"600 مجم", 3, 78}}},
    {"بروفين", "Brufen", "Ibuprofen", "syr", {{"100 مجم/5 مل", 1, 38}}},
    {"كونجستال", "Congestal", "Paracetamol + Pseudoephedrine + Chlorpheniramine", "tab", {{"", 2, 42}}},
    {"كونجستال", "Congestal", "Paracetamol + Pseudoephedrine + Chlorpheniramine", "syr", {{"", 1, 33}}},
    {"كومتركس", "Comtrex", "Paracetamol + Pseudoephedrine + Chlorpheniramine", "tab", {{"", 2, 36}}},
    {"فلوكس", "Flu-Out", "Paracetamol + Pseudoephedrine + Chlorpheniramine", "tab", {{"", 2, 30}}},
    {"كتافلام", "Cataflam", "Diclofenac potassium", "tab", {{"50 مجم", 2, 63}, {"25 مجم", 2, 44}}},
    {"كتافلام", "Cataflam", "Diclofenac potassium", "drops", {{"15 مجم/مل", 1, 27}}},
    {"فولتارين", "Voltaren", "Diclofenac sodium", "amp", {{"75 مجم", 3, 36}}},
    {"فولتارين", "Voltaren", "Diclofenac sodium", "gel", {{"1%", 1, 72}}},
    {"فولتارين", "Voltaren", "Diclofenac sodium", "supp", {{"100 مجم", 2, 40}}},
    {"ديكلوفين", "Declophen", "Diclofenac sodium", "amp", {{"75 مجم", 3, 24}}},
    {"أولفين", "Olfen", "Diclofenac sodium", "gel", {{"", 1, 55}}},
    {"أنتي كوكس 2", "Anti-Cox II", "Meloxicam", "tab", {{"7.5 مجم", 2, 36}, {"15 مجم", 2, 48}}},
    {"أركوكسيا", "Arcoxia", "Etoricoxib", "tab", {{"90 مجم", 1, 142}, {"120 مجم", 1, 168}}},
    {"كيتولاك", "Ketolac", "Ketorolac", "amp", {{"30 مجم", 3, 39}}},
    {"أنتينال", "Antinal", "Nifuroxazide", "cap", {{"200 مجم", 2, 40}}},
    {"أنتينال", "Antinal", "Nifuroxazide", "susp", {{"", 1, 34}}},
    {"أنتوفيكس", "Antoflex", "Nifuroxazide", "cap", {{"200 مجم", 2, 30}}},
    {"فلاجيل", "Flagyl", "Metronidazole", "tab", {{"500 مجم", 2, 26}}},
    {"فلاجيل", "Flagyl", "Metronidazole", "susp", {{"125 مجم/5 مل", 1, 23}}},
    {"أوجمنتين", "Augmentin", "Amoxicillin + Clavulanic acid", "tab", {{"1 جم", 2, 152}, {"625 مجم", 2, 110}}},
    {"أوجمنتين", "Augmentin", "Amoxicillin + Clavulanic acid", "susp", {{"457 مجم/5 مل", 1, 96}, {"228 مجم/5 مل", 1, 66}}},
    {"هاي بيوتك", "Hibiotic", "Amoxicillin + Clavulanic acid", "tab", {{"1 جم", 2, 98}, {"625 مجم", 2, 72}}},
    {"ميجاموكس", "Megamox", "Amoxicillin + Clavulanic acid", "tab", {{"1 جم", 2, 108}, {"457 مجم", 2, 80}}},
    {"كيورام", "Curam", "Amoxicillin + Clavulanic acid", "tab", {{"1 جم", 2, 118}}},
    {"إي-موكس", "E-Mox", "Amoxicillin", "cap", {{"500 مجم", 2, 45}}},
    {"أموكسيل", "Amoxil", "Amoxicillin", "cap", {{"500 مجم", 2, 52}}},
    {"زيثروماكس", "Zithromax", "Azithromycin", "tab", {{"500 مجم", 1, 128}}},
    {"زيثروكان", "Zithrokan", "Azithromycin", "cap", {{"250 مجم", 1, 45}}},
    {"أزوماكس", "Azomax", "Azithromycin", "tab", {{"500 مجم", 1, 75}}},
    {"سيبروباي", "Ciprobay", "Ciprofloxacin", "tab", {{"500 مجم", 1, 89}, {"750 مجم", 1, 112}}},
    {"سيبروفار", "Ciprofar", "Ciprofloxacin", "tab", {{"500 مجم", 1, 46}}},
    {"تافانيك", "Tavanic", "Levofloxacin", "tab", {{"500 مجم", 1, 165}}},
    {"ليفوكسين", "Levoxin", "Levofloxacin", "tab", {{"500 مجم", 1, 84}}},
    {"سيفوتاكس", "Cefotax", "Cefotaxime", "vial", {{"1 جم", 1, 32}}},
    {"سيفترياكسون", "Ceftriaxone", "Ceftriaxone", "vial", {{"1 جم", 1, 38}}},
    {"زينات", "Zinnat", "Cefuroxime", "tab", {{"500 مجم", 1, 140}, {"250 مجم", 1, 92}}},
    {"كلاسيد", "Klacid", "Clarithromycin", "tab", {{"500 مجم", 1, 168}}},
    {"دوكسي", "Doxymycin", "Doxycycline", "cap", {{"100 مجم", 2, 32}}},
    {"يونكتام", "Unictam", "Ampicillin + Sulbactam", "vial", {{"1.5 جم", 1, 48}}},
    {"كونكور", "Concor", "Bisoprolol", "tab", {{"5 مجم", 3, 93}, {"10 مجم", 3, 123}, {"2.5 مجم", 3, 72}}},
    {"بيسوكارد", "Bisocard", "Bisoprolol", "tab", {{"5 مجم", 3, 54}}},
    {"تينورمين", "Tenormin", "Atenolol", "tab", {{"50 مجم", 2, 42}, {"100 مجم", 2, 58}}},
    {"نورفاسك", "Norvasc", "Amlodipine", "tab", {{"5 مجم", 3, 120}, {"10 مجم", 3, 150}}},
    {"أملوديبين", "Amlodipine", "Amlodipine", "tab", {{"5 مجم", 3, 36}}},
    {"كابوتين", "Capoten", "Captopril", "tab", {{"25 مجم", 2, 30}, {"50 مجم", 2, 45}}},
    {"تريتيس", "Tritace", "Ramipril", "tab", {{"5 مجم", 2, 96}, {"10 مجم", 2, 118}}},
    {"أتاكاند", "Atacand", "Candesartan", "tab", {{"16 مجم", 2, 156}, {"8 مجم", 2, 118}}},
    {"كوزار", "Cozaar", "Losartan", "tab", {{"50 مجم", 2, 108}}},
    {"دايوفان", "Diovan", "Valsartan", "tab", {{"80 مجم", 2, 132}, {"160 مجم", 2, 188}}},
    {"لازكس", "Lasix", "Furosemide", "tab", {{"40 مجم", 2, 18}}},
    {"لازكس", "Lasix", "Furosemide", "amp", {{"20 مجم", 5, 22}}},
    {"ألداكتون", "Aldactone", "Spironolactone", "tab", {{"25 مجم", 2, 66}, {"100 مجم", 2, 110}}},
    {"ليبيتور", "Lipitor", "Atorvastatin", "tab", {{"20 مجم", 3, 210}, {"40 مجم", 3, 270}}},
    {"أتور", "Ator", "Atorvastatin", "tab", {{"20 مجم", 3, 84}, {"40 مجم", 3, 114}}},
    {"كريستور", "Crestor", "Rosuvastatin", "tab", {{"10 مجم", 2, 228}, {"20 مجم", 2, 312}}},
    {"روزوفاست", "Rosuvast", "Rosuvastatin", "tab", {{"10 مجم", 2, 96}}},
    {"بلافيكس", "Plavix", "Clopidogrel", "tab", {{"75 مجم", 2, 280}}},
    {"كلوبكس", "Clopex", "Clopidogrel", "tab", {{"75 مجم", 2, 96}}},
    {"جلوكوفاج", "Glucophage", "Metformin", "tab", {{"500 مجم", 5, 32}, {"850 مجم", 3, 40}, {"1000 مجم", 3, 54}}},
    {"سيدوفاج", "Cidophage", "Metformin", "tab", {{"500 مجم", 5, 26}, {"850 مجم", 3, 33}}},
    {"أماريل", "Amaryl", "Glimepiride", "tab", {{"2 مجم", 3, 87}, {"3 مجم", 3, 105}, {"4 مجم", 3, 126}}},
    {"جالفس", "Galvus", "Vildagliptin", "tab", {{"50 مجم", 2, 170}}},
    {"جالفس ميت", "Galvus Met", "Vildagliptin + Metformin", "tab", {{"50/1000 مجم", 2, 198}}},
    {"جانوفيا", "Januvia", "Sitagliptin", "tab", {{"100 مجم", 2, 372}}},
    {"ميكستارد", "Mixtard", "Insulin human 30/70", "vial", {{"100 وحدة/مل", 1, 95}}},
    {"لانتوس", "Lantus", "Insulin glargine", "vial", {{"قلم 100 وحدة/مل", 1, 410}}},
    {"نيكسيوم", "Nexium", "Esomeprazole", "tab", {{"40 مجم", 2, 175}, {"20 مجم", 2, 128}}},
    {"إسماتاك", "Esmatac", "Esomeprazole", "tab", {{"40 مجم", 2, 68}}},
    {"كونترولوك", "Controloc", "Pantoprazole", "tab", {{"40 مجم", 2, 142}, {"20 مجم", 2, 98}}},
    {"بانتولوك", "Pantoloc", "Pantoprazole", "tab", {{"40 مجم", 2, 74}}},
    {"أوميز", "Omez", "Omeprazole", "cap", {{"20 مجم", 2, 42}}},
    {"جاستروبيونت", "Gastrobiont", "Omeprazole", "cap", {{"20 مجم", 2, 30}}},
    {"زانتاك", "Zantac", "Ranitidine", "tab", {{"150 مجم", 2, 36}}},
    {"موتيليوم", "Motilium", "Domperidone", "tab", {{"10 مجم", 2, 42}}},
    {"موتينورم", "Motinorm", "Domperidone", "tab", {{"10 مجم", 2, 28}}},
    {"موتينورم", "Motinorm", "Domperidone", "susp", {{"", 1, 24}}},
    {"ديجستين", "Digestin", "Pancreatin + Simethicone", "tab", {{"", 2, 32}}},
    {"سبازموفري", "Spasmofree", "Hyoscine butylbromide", "tab", {{"10 مجم", 2, 26}}},
    {"بسكوبان", "Buscopan", "Hyoscine butylbromide", "tab", {{"10 مجم", 2, 45}}},
    {"بسكوبان", "Buscopan", "Hyoscine butylbromide", "amp", {{"20 مجم", 3, 36}}},
    {"ديبريكس", "Dibrex", "Hyoscine butylbromide", "tab", {{"", 2, 22}}},
    {"كولونا", "Colona", "Mebeverine", "tab", {{"135 مجم", 3, 48}}},
    {"دوسباتالين", "Duspatalin", "Mebeverine", "cap", {{"200 مجم", 2, 114}}},
    {"كولوسبازمين", "Colospasmin", "Mebeverine", "tab", {{"135 مجم", 3, 30}}},
    {"إيموديوم", "Imodium", "Loperamide", "cap", {{"2 مجم", 1, 36}}},
    {"دولكولاكس", "Dulcolax", "Bisacodyl", "tab", {{"5 مجم", 1, 24}}},
    {"جلسرين", "Glycerin", "Glycerol", "supp", {{"أطفال", 2, 16}, {"كبار", 2, 20}}},
    {"ديفلوكان", "Diflucan", "Fluconazole", "cap", {{"150 مجم", 1, 62}}},
    {"فلوزول", "Fluzole", "Fluconazole", "cap", {{"150 مجم", 1, 24}}},
    {"دكتارين", "Daktarin", "Miconazole", "gel", {{"فموي", 1, 42}}},
    {"كانستين", "Canesten", "Clotrimazole", "cream", {{"1%", 1, 48}}},
    {"بيبانثين", "Bepanthen", "Dexpanthenol", "cream", {{"5%", 1, 95}}},
    {"فيوسيدين", "Fucidin", "Fusidic acid", "cream", {{"2%", 1, 72}}},
    {"فيوسيكورت", "Fucicort", "Fusidic acid + Betamethasone", "cream", {{"", 1, 85}}},
    {"بيتاديرم", "Betaderm", "Betamethasone", "cream", {{"", 1, 24}}},
    {"ميبو", "MEBO", "Beta-sitosterol", "oint", {{"", 1, 78}}},
    {"بيتادين", "Betadine", "Povidone-iodine", "lot", {{"محلول 10%", 1, 42}}},
    {"فازلين", "Vaseline", "Petrolatum", "cream", {{"", 1, 35}}},
    {"كلاريتين", "Claritine", "Loratadine", "tab", {{"10 مجم", 2, 56}}},
    {"كلاريتين", "Claritine", "Loratadine", "syr", {{"", 1, 46}}},
    {"لورانو", "Lorano", "Loratadine", "tab", {{"10 مجم", 2, 24}}},
    {"زيرتك", "Zyrtec", "Cetirizine", "tab", {{"10 مجم", 2, 62}}},
    {"زيرتك", "Zyrtec", "Cetirizine", "drops", {{"", 1, 48}}},
    {"تلفاست", "Telfast", "Fexofenadine", "tab", {{"120 مجم", 2, 104}, {"180 مجم", 2, 132}}},
    {"فيكسودين", "Fexodine", "Fexofenadine", "tab", {{"120 مجم", 2, 52}}},
    {"أيريوس", "Aerius", "Desloratadine", "tab", {{"5 مجم", 2, 96}}},
    {"ديسلوركس", "Deslorex", "Desloratadine", "syr", {{"", 1, 38}}},
    {"فنستيل", "Fenistil", "Dimetindene", "drops", {{"", 1, 42}}},
    {"فنستيل", "Fenistil", "Dimetindene", "gel", {{"", 1, 52}}},
    {"سنجولير", "Singulair", "Montelukast", "tab", {{"10 مجم", 2, 156}, {"5 مجم مضغ", 2, 134}}},
    {"مونتيجيت", "Montiget", "Montelukast", "tab", {{"10 مجم", 2, 66}}},
    {"فنتولين", "Ventolin", "Salbutamol", "spray", {{"بخاخ 100 مكجم", 1, 58}}},
    {"فنتولين", "Ventolin", "Salbutamol", "syr", {{"", 1, 18}}},
    {"سيريتايد", "Seretide", "Salmeterol + Fluticasone", "spray", {{"25/250 مكجم", 1, 320}}},
    {"سيمبيكورت", "Symbicort", "Budesonide + Formoterol", "spray", {{"160/4.5 مكجم", 1, 385}}},
    {"بولميكورت", "Pulmicort", "Budesonide", "amp", {{"0.5 مجم/2 مل", 5, 170}}},
    {"ميوكوسولفان", "Mucosolvan", "Ambroxol", "syr", {{"15 مجم/5 مل", 1, 42}}},
    {"أمبروكسول", "Ambroxol", "Ambroxol", "syr", {{"", 1, 18}}},
    {"برونشيكم", "Bronchicum", "Thyme extract", "syr", {{"", 1, 46}}},
    {"توسيفان", "Tussivan N", "Dextromethorphan", "syr", {{"", 1, 22}}},
    {"بروسبان", "Prospan", "Ivy leaf extract", "syr", {{"", 1, 76}}},
    {"سينوبرت", "Sinupret", "Gentian + Primula + Sorrel extract", "tab", {{"", 2, 88}}},
    {"أوتريفين", "Otrivin", "Xylometazoline", "spray", {{"أنف 0.1%", 1, 38}, {"أطفال 0.05%", 1, 34}}},
    {"أفامكس", "Avamys", "Fluticasone furoate", "spray", {{"أنف 27.5 مكجم", 1, 142}}},
    {"ديكساميثازون", "Dexamethasone", "Dexamethasone", "amp", {{"8 مجم", 3, 21}}},
    {"ديكادرون", "Decadron", "Dexamethasone", "tab", {{"0.5 مجم", 1, 12}}},
    {"سولو ميدرول", "Solu-Medrol", "Methylprednisolone", "vial", {{"40 مجم", 1, 68}}},
    {"ديبو ميدرون", "Depo-Medrol", "Methylprednisolone", "vial", {{"40 مجم/مل", 1, 55}}},
    {"هيدروكورتيزون", "Hydrocortisone", "Hydrocortisone", "cream", {{"1%", 1, 22}}},
    {"نيوراتون", "Neurotone", "Vitamin B1 + B6 + B12", "tab", {{"", 2, 54}}},
    {"ميلجا", "Milga", "Benfotiamine + Vitamin B6", "tab", {{"", 2, 76}}},
    {"نيوروبيون", "Neurobion", "Vitamin B1 + B6 + B12", "amp", {{"", 3, 48}}},
    {"سنتروم", "Centrum", "Multivitamins", "tab", {{"30 قرص", 1, 320}}},
    {"سي-ريتارد", "C-Retard", "Ascorbic acid", "cap", {{"500 مجم", 2, 48}}},
    {"كال-ماج", "Cal-Mag", "Calcium + Magnesium + Vitamin D", "tab", {{"", 3, 66}}},
    {"أوستيوكير", "Osteocare", "Calcium + Vitamin D", "tab", {{"", 3, 135}}},
    {"فيروجلوبين", "Feroglobin", "Iron + Folic acid + Vitamin B12", "cap", {{"", 2, 165}}},
    {"هيموجين", "Haemojet", "Iron", "syr", {{"", 1, 54}}},
    {"فوليك", "Folic Acid", "Folic acid", "tab", {{"0.5 مجم", 2, 16}, {"5 مجم", 2, 22}}},
    {"ديفارول", "Devarol-S", "Cholecalciferol", "amp", {{"200000 وحدة", 1, 28}}},
    {"فيدروب", "Vidrop", "Cholecalciferol", "drops", {{"2800 وحدة/مل", 1, 45}}},
    {"زنكتال", "Zinctal", "Zinc", "tab", {{"", 2, 38}}},
    {"أوميجا 3", "Omega 3 Plus", "Omega-3 fatty acids", "cap", {{"1000 مجم", 3, 120}}},
    {"إلتروكسين", "Eltroxin", "Levothyroxine", "tab", {{"50 مكجم", 2, 36}, {"100 مكجم", 2, 42}}},
    {"يوثيروكس", "Euthyrox", "Levothyroxine", "tab", {{"50 مكجم", 2, 48}}},
    {"نيوميركازول", "Neo-Mercazole", "Carbimazole", "tab", {{"5 مجم", 2, 24}}},
    {"سيبرالكس", "Cipralex", "Escitalopram", "tab", {{"10 مجم", 2, 186}, {"20 مجم", 2, 246}}},
    {"إستيكان", "Estikan", "Escitalopram", "tab", {{"10 مجم", 2, 72}}},
    {"لوسترال", "Lustral", "Sertraline", "tab", {{"50 مجم", 2, 132}}},
    {"بروزاك", "Prozac", "Fluoxetine", "cap", {{"20 مجم", 1, 96}}},
    {"ترامال", "Tramal", "Tramadol", "cap", {{"50 مجم", 1, 48}}, true},
    {"ترامادول", "Tramadol", "Tramadol", "amp", {{"100 مجم", 5, 45}}, true},
    {"زاناكس", "Xanax", "Alprazolam", "tab", {{"0.5 مجم", 3, 75}, {"0.25 مجم", 3, 60}}, true},
    {"ريفوتريل", "Rivotril", "Clonazepam", "tab", {{"2 مجم", 3, 66}}, true},
    {"ليريكا", "Lyrica", "Pregabalin", "cap", {{"75 مجم", 2, 216}, {"150 مجم", 2, 330}}, true},
    {"جابتين", "Gaptin", "Gabapentin", "cap", {{"300 مجم", 3, 126}}, true},
    {"تيجريتول", "Tegretol", "Carbamazepine", "tab", {{"200 مجم", 5, 72}}},
    {"ديباكين", "Depakine", "Valproate sodium", "tab", {{"500 مجم", 3, 88}}},
    {"كيبرا", "Keppra", "Levetiracetam", "tab", {{"500 مجم", 3, 290}}},
    {"فياجرا", "Viagra", "Sildenafil", "tab", {{"50 مجم", 1, 160}, {"100 مجم", 1, 210}}},
    {"فيجورا", "Vigorama", "Sildenafil", "tab", {{"50 مجم", 1, 36}}},
    {"سياليس", "Cialis", "Tadalafil", "tab", {{"20 مجم", 1, 260}}},
    {"بروستيترول", "Prostetrol", "Tamsulosin", "cap", {{"0.4 مجم", 3, 96}}},
    {"أومنيك", "Omnic", "Tamsulosin", "cap", {{"0.4 مجم", 3, 138}}},
    {"يوريفين", "Urivin", "Methenamine + Phenyl salicylate", "sach", {{"", 12, 42}}},
    {"رينستوب", "Renistop", "Herbal urinary", "sach", {{"", 10, 36}}},
    {"يوريكول", "Uricol", "Sodium bicarbonate + Citric acid", "sach", {{"", 10, 24}}},
    {"فيفادول", "Vivadol", "Paracetamol + Ibuprofen", "tab", {{"", 2, 32}}},
    {"ستريبسلز", "Strepsils", "Amylmetacresol + Dichlorobenzyl alcohol", "tab", {{"أقراص استحلاب", 2, 54}}},
    {"هكسيتول", "Hexitol", "Chlorhexidine", "lot", {{"غسول فم", 1, 36}}},
    {"توبراديكس", "Tobradex", "Tobramycin + Dexamethasone", "eye", {{"", 1, 68}}},
    {"توبريكس", "Tobrex", "Tobramycin", "eye", {{"", 1, 46}}},
    {"سيستان", "Systane", "Polyethylene glycol + Propylene glycol", "eye", {{"", 1, 120}}},
    {"تيرز جارد", "Tears Guard", "Hypromellose", "eye", {{"", 1, 38}}},
    {"أوتال", "Otal", "Ciprofloxacin + Hydrocortisone", "drops", {{"أذن", 1, 32}}},
    {"ميكوستاتين", "Mycostatin", "Nystatin", "susp", {{"فموي", 1, 32}}},
    {"أدول", "Adol", "Paracetamol", "supp", {{"125 مجم", 2, 15}}},
    {"إيبوفين", "Ibofen", "Ibuprofen", "susp", {{"100 مجم/5 مل", 1, 26}}},
    {"ريفانين", "Rivanin", "Ethacridine", "lot", {{"", 1, 14}}},
    {"بيرسينيد", "Pursennid", "Sennosides", "tab", {{"", 2, 28}}},
    {"ريثمونورم", "Rythmonorm", "Propafenone", "tab", {{"150 مجم", 5, 105}}},
    {"إكزوفورج", "Exforge", "Amlodipine + Valsartan", "tab", {{"5/160 مجم", 2, 264}}},
    {"ديامكرون", "Diamicron MR", "Gliclazide", "tab", {{"60 مجم", 2, 96}}},
    {"زيلوريك", "Zyloric", "Allopurinol", "tab", {{"100 مجم", 2, 30}, {"300 مجم", 2, 54}}},
    {"كولشيسين", "Colchicine", "Colchicine", "tab", {{"0.5 مجم", 2, 42}}},
    {"أوجمنتين إي إس", "Augmentin ES", "Amoxicillin + Clavulanic acid", "susp", {{"600 مجم/5 مل", 1, 130}}},
};

// Pads the body to 12 digits and appends the EAN-13 check digit: digits at even positions weigh 1
// and odd ones 3, and the check is (10 - sum % 10) % 10. Example: body 1 gives "000000000001", sum
// 3 and check 7, so "0000000000017".
QString ean13(qint64 body12) {
  QString digits = QStringLiteral("%1").arg(body12, 12, 10, QLatin1Char('0'));
  int sum = 0;
  for (int i = 0; i < 12; ++i) sum += (digits[i].unicode() - '0') * (i % 2 ? 3 : 1);
  return digits + QChar(u'0' + (10 - sum % 10) % 10);
}

// Linear scan by key; an unknown key silently falls back to the first entry, so a typo in the
// table still yields an item.
const Form& formOf(const char* key) {
  for (const Form& f : kForms)
    if (qstrcmp(f.key, key) == 0) return f;
  return kForms[0];
}

}  // namespace

// Returns the number of items inserted, counting those left without batches. With every > 1, only
// presentations whose running serial is a multiple of `every` are kept: every = 3 keeps the 3rd,
// 6th, 9th and so on.
int seedCatalogue(qint64 facilityId, int every, quint32 randomSeed) {
  std::mt19937 rng(randomSeed);
  // True for roughly `percent` in 100 draws; each call uses one value from rng.
  auto chance = [&rng](int percent) { return static_cast<int>(rng() % 100) < percent; };
  // Inclusive on both ends, so between(1, 3) gives 1, 2 or 3; it needs hi >= lo.
  auto between = [&rng](int lo, int hi) { return lo + static_cast<int>(rng() % static_cast<quint32>(hi - lo + 1)); };
  // Uses the same items::today() as the sale booking code, so seeded expiry dates are judged
  // against the same day.
  const QDate today = QDate::fromString(items::today(), Qt::ISODate);
  const QString now = db::nowIso();

  // Prepared once and re-executed per item; bind values are appended in placeholder order on each
  // pass.
  QSqlQuery item(db::connection());
  item.prepare(QStringLiteral(
      "INSERT INTO items (facility_id, name, name_en, search_key, active_ingredient, ingredient_key, barcode, unit, "
      "price_piastres, pack_size, pack_unit, pack_price_piastres, in_stock, controlled, min_qty, created_at, updated_at) "
      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, ?, ?, ?, ?) RETURNING id"));
  QSqlQuery batch(db::connection());
  batch.prepare(QStringLiteral("INSERT INTO batches (item_id, batch_no, expires_on, qty, received_qty, created_at) "
                               "VALUES (?, ?, ?, ?, ?, ?)"));
  // Turns a failed exec into db::DbError carrying the driver's message, which ends the seeding at
  // that row.
  auto run = [](QSqlQuery& q) {
    if (!q.exec()) throw db::DbError(("seeding the catalogue failed: " + q.lastError().text()).toStdString());
  };

  int count = 0;
  // Counts every presentation, including skipped ones, so barcodes and the `every` selection do
  // not shift when `every` changes.
  int serial = 0;
  for (const Product& p : kProducts) {
    const Form& form = formOf(p.form);
    for (const Presentation& pr : p.p) {
      if (!pr.packSize) break;
      ++serial;
      // Skipped presentations draw nothing from rng, so the random values given to kept items
      // depend on `every` as well as on the seed.
      if (every > 1 && serial % every != 0) continue;
      QString name = QString::fromUtf8(p.nameAr) + QLatin1Char(' ');
      // An empty strength adds nothing, so the name is just the product name and form label.
      if (*pr.strength) name += QString::fromUtf8(pr.strength) + QLatin1Char(' ');
      name += QString::fromUtf8(form.label);
      const QString nameEn = QString::fromUtf8(p.nameEn);
      const QString ingredient = QString::fromUtf8(p.ingredient);
      // Sold by the box only when the presentation holds more than one unit and the form has a box
      // unit; a syrup with pack size 1 is sold whole.
      const bool byPack = pr.packSize > 1 && form.packUnit;
      // Pounds become piastres: 45 gives 4500.
      const qint64 packPrice = qRound64(pr.packPrice * 100);
      // The per-unit price rounds to the nearest piastre: 4500 over 2 gives 2250, and 4000 over 3
      // gives 1333.
      const qint64 unitPrice = byPack ? qRound64(static_cast<double>(packPrice) / pr.packSize) : packPrice;
      // Local products carry Egypt's GS1 prefix; a few loose items have no code at all.
      const QVariant barcode = chance(4) ? QVariant(QMetaType(QMetaType::QString))
                                         : QVariant(ean13(622000000000LL + facilityId * 1000000LL + serial * 7));
      // Items not sold by the box are stored with pack size 1, a NULL pack unit and a NULL pack
      // price.
      const int packSize = byPack ? pr.packSize : 1;
      // A typed null, so the driver writes NULL for pack_unit rather than an empty string.
      const QVariant nullText(QMetaType(QMetaType::QString));
      // Sixteen values in the order of the placeholders; in_stock is fixed at 1 in the SQL itself.
      // search_key folds names and ingredient together, and min_qty is one to three packs' worth
      // of units.
      for (const QVariant& v : QVariantList{facilityId, name, nameEn, items::fold(name + QLatin1Char(' ') + nameEn + QLatin1Char(' ') + ingredient),
                                            ingredient, items::fold(ingredient), barcode, QString::fromUtf8(form.unit), unitPrice,
                                            packSize, byPack ? QVariant(QString::fromUtf8(form.packUnit)) : nullText,
                                            byPack ? QVariant(packPrice) : QVariant(QMetaType(QMetaType::LongLong)),
                                            p.controlled ? 1 : 0, packSize * between(1, 3), now, now})
        item.addBindValue(v);
      run(item);
      // Moves onto the single RETURNING row so value(0) is the new item id.
      item.next();
      const qint64 id = item.value(0).toLongLong();
      // Releases the result so the same prepared query can be bound and executed again for the
      // next item.
      item.finish();
      ++count;

      // About 4% of items get no batches at all.
      if (chance(4)) continue;  // out of stock
      const int batches = between(1, 3);
      // Each batch rolls its own expiry and quantity.
      for (int b = 0; b < batches; ++b) {
        QDate expiry;
        // Rolls 1–6 (6%) give an expired batch, 7–18 (12%) one expiring within 3 to 60 days, and
        // the remaining 82% one expiring in 4 to 30 months.
        const int roll = between(1, 100);
        if (roll <= 6) expiry = today.addDays(-between(5, 120));      // expired, waiting to be written off
        else if (roll <= 18) expiry = today.addDays(between(3, 60));  // expiring soon
        else expiry = today.addMonths(between(4, 30));
        expiry = QDate(expiry.year(), expiry.month(), expiry.daysInMonth());  // printed as a month
        // Whole boxes (1 to 12) plus, for box items about 30% of the time, a loose remainder of 1
        // to packSize - 1 units. Example: box size 3, 4 boxes and 2 loose units give 14. Items of
        // pack size 1 skip the chance draw.
        const int qty = packSize * between(1, 12) + (packSize > 1 && chance(30) ? between(1, packSize - 1) : 0);
        batch.addBindValue(id);
        // A capital letter followed by five digits, from A10000 to Z99999; batch numbers are not
        // kept unique.
        batch.addBindValue(QStringLiteral("%1%2").arg(QChar(u'A' + between(0, 25))).arg(between(10000, 99999)));
        batch.addBindValue(expiry.toString(Qt::ISODate));
        // qty and received_qty start equal for a freshly received batch.
        batch.addBindValue(qty);
        batch.addBindValue(qty);
        batch.addBindValue(now);
        run(batch);
      }
    }
  }
  // Items are counted even when they received no batches.
  return count;
}

}  // namespace seed
