export interface CreditPack {
  id: string;
  name: string;
  price: string;
  credits: string;
}

/** The packs sold in the Play app; display text only, this program charges nothing. */
export const CreditPacks: readonly CreditPack[] = [
  { id: "credits_boost", name: "Boost", price: "$5", credits: "2,500 credits" },
  { id: "credits_pro", name: "Pro", price: "$20", credits: "10,050 credits" },
  { id: "credits_business", name: "Business", price: "$50", credits: "25,050 credits" },
];
