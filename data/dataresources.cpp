// The data files are attached to this library as compiled-in resources; the
// library needs one translation unit of its own.
namespace talven_data {
int anchor() { return 0; }
}
