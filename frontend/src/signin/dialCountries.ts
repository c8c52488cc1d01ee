export interface DialCountry {
  iso: string;
  name: string;
  dial: string;
}

/** Countries offered for a WhatsApp number, told apart by iso: "US" and "CA" share "1". */
export const DialCountries: readonly DialCountry[] = [
  { iso: "PK", name: "Pakistan", dial: "92" },
  { iso: "GB", name: "United Kingdom", dial: "44" },
  { iso: "US", name: "United States", dial: "1" },
  { iso: "AE", name: "United Arab Emirates", dial: "971" },
  { iso: "SA", name: "Saudi Arabia", dial: "966" },
  { iso: "QA", name: "Qatar", dial: "974" },
  { iso: "KW", name: "Kuwait", dial: "965" },
  { iso: "OM", name: "Oman", dial: "968" },
  { iso: "BH", name: "Bahrain", dial: "973" },
  { iso: "IN", name: "India", dial: "91" },
  { iso: "BD", name: "Bangladesh", dial: "880" },
  { iso: "CA", name: "Canada", dial: "1" },
  { iso: "AU", name: "Australia", dial: "61" },
  { iso: "DE", name: "Germany", dial: "49" },
  { iso: "FR", name: "France", dial: "33" },
  { iso: "TR", name: "Turkey", dial: "90" },
  { iso: "MY", name: "Malaysia", dial: "60" },
  { iso: "ID", name: "Indonesia", dial: "62" },
  { iso: "NG", name: "Nigeria", dial: "234" },
  { iso: "ZA", name: "South Africa", dial: "27" },
];

export function dialCodeFor(iso: string): string {
  return DialCountries.find((country) => country.iso === iso)?.dial ?? "92";
}
